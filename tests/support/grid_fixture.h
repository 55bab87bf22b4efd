#pragma once

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <memory>

#include "grid/grid_geometry.h"
#include "grid/grid_widget.h"

namespace ws::test {

constexpr Rgb kNavy = rgb(0, 0, 128);
constexpr Rgb kLightGrey = rgb(230, 230, 230);
constexpr Rgb kLineGrey = rgb(192, 192, 192);
constexpr Rgb kWhite = rgb(255, 255, 255);

// A grid widget with the look the data browser window gives it, bound to
// data, shown offscreen at a fixed size and focused.
class GridFixture {
 public:
  explicit GridFixture(const Value& data, QSize size = QSize(420, 240)) : widget(new GridWidget) {
    TXBrowse& oBrw = widget->browse();
    widget->setBorder(false);
    oBrw.nMarqueeStyle = 5;
    oBrw.nRowDividerStyle = 4;
    oBrw.nColDividerStyle = 4;
    oBrw.lColDividerComplete = true;
    oBrw.bClrRowFocus = [] { return ColorPair{0, kLightGrey}; };
    oBrw.bClrSelFocus = [] { return ColorPair{kWhite, kNavy}; };
    oBrw.SetArray(data);
    oBrw.lAutoSort = true;
    if (data.isMap()) oBrw.AutoFit(std::nullopt, 100);
    widget->resize(size);
    widget->show();
    focus();
  }

  TXBrowse& brw() { return widget->browse(); }
  QWidget* viewport() { return widget->viewport(); }
  GridGeometry geo() { return GridGeometry(brw()); }

  void focus() {
    widget->activateWindow();
    widget->setFocus();
    QApplication::processEvents();
  }

  // The viewport's pixels as drawn now.
  QImage pixels() {
    QApplication::processEvents();
    QImage image = viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // GRID_TEST_SNAPSHOTS=folder keeps every grab as a PNG to look at.
    static int nShot = 0;
    if (const char* folder = std::getenv("GRID_TEST_SNAPSHOTS"))
      image.save(QStringLiteral("%1/grid_%2.png").arg(folder).arg(++nShot));
    return image;
  }

  static Rgb at(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return rgb(qRed(p), qGreen(p), qBlue(p));
  }

  void key(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget.get(), static_cast<Qt::Key>(nKey), modifiers);
  }

  // A wheel turn of nNotches notches (positive: away from the user) at a point.
  void wheel(QPoint point, int nNotches, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             Qt::MouseButtons buttons = Qt::NoButton) {
    QWheelEvent event(point, viewport()->mapToGlobal(point), QPoint(), QPoint(0, 120 * nNotches),
                      buttons, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &event);
  }

  // The text box of a cell as drawn, against cText drawn alone in the same
  // box size, font, colours and alignment (AlignLeft or AlignRight).
  struct DrawnCell {
    QImage drawn;
    QImage expected;
  };
  DrawnCell drawnCell(int nRow, int nCol, const QString& cText, int nAlign, ColorPair colors) {
    const GridGeometry g = geo();
    const QRect box = g.cellTextBox(*g.spanAtVisual(nCol), nRow);
    DrawnCell cell{pixels().copy(box), QImage(box.size(), QImage::Format_RGB32)};
    cell.expected.fill(toQColor(colors.nBack));
    QPainter painter(&cell.expected);
    painter.setFont(toQFont(brw().oFont));
    painter.setPen(toQColor(colors.nText));
    const int nFlags = (nAlign == AlignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                       Qt::TextSingleLine;
    painter.drawText(QRect(QPoint(0, 0), box.size()), nFlags, cText);
    return cell;
  }

  // A point well inside cell (screen row, display column).
  QPoint cellPoint(int nRow, int nCol) {
    const GridGeometry g = geo();
    const ColumnSpan* span = g.spanAtVisual(nCol);
    return QPoint(span->nLeft + span->nWidth / 2, g.rowTop(nRow) + g.rowHeight() / 2);
  }

  std::unique_ptr<GridWidget> widget;
};

}  // namespace ws::test
