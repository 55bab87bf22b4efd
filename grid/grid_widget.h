#pragma once

#include <QAbstractScrollArea>
#include <QTimer>
#include <functional>
#include <memory>

#include "grid/grid_mouse.h"
#include "grid/grid_view.h"
#include "grid/txbrowse.h"

class QMenu;

namespace ws {

// The browse grid's window: a scroll area that owns its TXBrowse, paints it
// through the painter and hands keys and the mouse to the model. It holds no
// grid logic of its own.
class GridWidget : public QAbstractScrollArea, public GridView {
  Q_OBJECT

 public:
  explicit GridWidget(QWidget* parent = nullptr);
  ~GridWidget() override;

  TXBrowse& browse() { return *pBrowse; }
  // Border on (the default) or off, as the data browser window asks.
  void setBorder(bool lBorder);
  // The show/hide menu of the columns; openColumnMenu shows it at a point.
  QMenu* columnMenu();
  // The clock used for flick speeds, in milliseconds; tests set their own.
  void setClock(std::function<qint64()> fnNow) { fnClock = std::move(fnNow); }
  qint64 now() const { return fnClock(); }
  GridMouse& mouse() { return oMouse; }
  bool flickRunning() const { return oFlickTimer.isActive(); }
  void startFlickTimer(int nMillis) { oFlickTimer.start(nMillis); }
  void stopFlick() { oFlickTimer.stop(); }

  // GridView.
  QSize frameAllowance() const override;
  QSize frameAllowance(bool lHorizontalBar) const override;
  QSize ownerClientSize() const override;
  void placeGrid(int nTop, int nLeft, int nWidth, int nHeight) override;
  void redraw(Redraw eWhat) override;
  void redrawRow(int nRow) override;
  void scrollRangesChanged() override;
  bool gridHasFocus() const override;
  void focusGrid() override;
  void openColumnMenu(const QPoint& global) override;
  QWidget* gridWidget() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void handleKey(QKeyEvent* event);
  bool applyIntent(int nIntent);
  void keyChar(int nChar, Qt::KeyboardModifiers modifiers);
  void followOwner();
  void redrawFocusRow();
  void syncScrollBars();
  void verticalAction(int nAction);
  void horizontalAction(int nAction);

  std::unique_ptr<TXBrowse> pBrowse;
  GridMouse oMouse;
  QTimer oFlickTimer;
  std::function<qint64()> fnClock;
  bool lSyncing = false;
};

}  // namespace ws
