#pragma once

#include <QPoint>
#include <Qt>
#include <cstdint>

class QPainter;

namespace ws {

class GridWidget;
class TXBrowse;

// The grid's mouse: clicks, column and row resizing with their inverted
// bars, header press, drag and move, drag scrolling and flick scrolling.
// Each press picks one drag mode; moves and the release finish it.
class GridMouse {
 public:
  explicit GridMouse(GridWidget& widget) : oWidget(widget) {}

  void press(const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons);
  void move(const QPoint& pos);
  void release(const QPoint& pos);
  void doubleClick(const QPoint& pos);
  // Draws the resize bar or the floating header over the painted grid.
  void paintOverlay(QPainter& painter) const;
  // One step of a running flick; the widget's timer calls it.
  void flickStep();
  int pressedHeader() const { return eMode == Mode::Header ? nDragPos : 0; }

 private:
  enum class Mode { None, ColumnSize, RowSize, Header, DragScroll };

  TXBrowse& browse() const;
  bool startColumnSize(const QPoint& pos);
  bool startRowSize(const QPoint& pos);
  void startFlick(int nDragRows, std::int64_t nMillis);
  void dragRows(const QPoint& pos);
  void finishHeader(const QPoint& pos);

  GridWidget& oWidget;
  Mode eMode = Mode::None;
  int nDragPos = 0;   // column (visual position) or row being sized or moved
  int nDragBase = 0;  // the column's left edge or the row's top
  int nDragOld = 0;   // the old right edge or bottom line
  int nBar = 0;       // where the inverted bar is drawn
  bool lHeaderAway = false;
  QPoint ptPointer;
  int nAnchorY = 0;   // pointer y where the last whole-row step was taken
  int nDragRows = 0;  // rows dragged since the start or the last turn
  int nDirection = 0;
  std::int64_t nDragStart = 0;
  int nFlickStep = 0;
  int nFlickRows = 0;
  int nFlickDirection = 0;
};

}  // namespace ws
