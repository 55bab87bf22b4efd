/*
 * Paints a grid frame in layers: marker column, header, rows, the empty area below them, and last
 * the divider lines, which the fills would otherwise cover. Positions come from frame.geo and
 * contents from the frame, whose header and cell lists are indexed in step with geo.columns().
 * Header and cell texts both go through fitCellText(), which measures a bounded part of a long
 * text and picks what is drawn. The helpers change the painter's pen and brush without restoring
 * them, so code that draws text sets its pen first.
 */
#include "grid/grid_painter.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "grid/grid_frame.h"
#include "grid/txbrwcolumn.h"

namespace ws {

namespace {

// 3-D edges: the button shadow and button highlight system colours.
Rgb shadow() {
  return systemColor(16);
}
Rgb highlight() {
  return systemColor(20);
}

// Both ends are included, so equal ends give one pixel and a reversed range draws nothing. Filling
// a rectangle keeps the line independent of the painter's current pen.
void vline(QPainter& painter, int x, int y1, int y2, Rgb color) {
  if (y2 < y1) return;
  painter.fillRect(QRect(x, y1, 1, y2 - y1 + 1), toQColor(color));
}

void hline(QPainter& painter, int x1, int x2, int y, Rgb color) {
  if (x2 < x1) return;
  painter.fillRect(QRect(x1, y, x2 - x1 + 1, 1), toQColor(color));
}

int textFlags(int nAlign) {
  const int horizontal = nAlign == AlignRight    ? Qt::AlignRight
                         : nAlign == AlignCenter ? Qt::AlignHCenter
                                                 : Qt::AlignLeft;
  return horizontal | Qt::AlignVCenter | Qt::TextSingleLine;
}

// The leading part of a text that can reach into a box nWidth wide. Qt lays
// out a whole text to draw even a few pixels of it; laying out only this part
// keeps a paint's cost to the box's width, whatever the text's length. A
// part is grown by doubling until it is wider than the box, then given some
// spare characters so that shaping across the cut stays out of sight.
QString leadingPart(const QFontMetrics& metrics, const QString& cText, int nWidth) {
  constexpr qsizetype kFirstPart = 64;
  constexpr qsizetype kSpare = 16;
  if (cText.size() <= kFirstPart) return cText;
  qsizetype n = kFirstPart;
  // With characters 8 pixels wide and a box of 700, 64 characters measure 512 and 128 measure
  // 1024, so the loop stops at 128 and 144 are kept.
  while (n < cText.size() && metrics.horizontalAdvance(cText.left(n)) <= nWidth)
    n *= 2;
  n += kSpare;
  // Also guards the lines below: with n under the size, the look at the last kept character and
  // the step past it stay inside the text.
  if (n >= cText.size()) return cText;
  // A cut never splits a surrogate pair.
  if (cText[n - 1].isHighSurrogate()) ++n;
  return cText.left(n);
}

// The spreadsheet's mark for a number too wide for its cell: as many fill
// characters as the box holds, never a part of the digits.
QString numberFillMark(const QFontMetrics& metrics, int nWidth) {
  // At least 1, so that a font without a visible width for the mark cannot cause a division by
  // zero. A box of 50 with marks of 8 gets 6 of them, and a box narrower than one mark still gets
  // one.
  const int nMark = std::max(1, metrics.horizontalAdvance(QChar('#')));
  return QString(std::max(1, nWidth / nMark), QChar('#'));
}

// A one-line cell draws its line breaks as blanks; so are they measured.
QString asOneLine(QString cText) {
  // One character is replaced by one blank, so the length is unchanged; fitCellText() relies on
  // that when it compares sizes.
  return cText.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
}

}  // namespace

FittedText fitCellText(const QFontMetrics& metrics, const QString& cText, int nAlign, bool lNumber,
                       int nWidth) {
  const QString cPart = asOneLine(leadingPart(metrics, cText, nWidth));
  // Equal sizes mean that leadingPart() cut nothing. Without this test a shortened part that
  // happened to fit could pass for the whole text.
  if (cPart.size() == cText.size() && metrics.horizontalAdvance(cPart) <= nWidth)
    return {cText, textFlags(nAlign)};
  if (lNumber) return {numberFillMark(metrics, nWidth), textFlags(nAlign)};
  // A cut text is drawn from its start, whatever the alignment, and ends in
  // an ellipsis so that it never passes for the whole value.
  return {metrics.elidedText(cPart, Qt::ElideRight, nWidth), textFlags(AlignLeft)};
}

namespace {

void fillGradient(QPainter& painter, const QRect& rect, const Gradient& bands) {
  int y = rect.top();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    // Shares are rounded down to whole pixels and the last band takes the rest, so no line at the
    // bottom stays unfilled. A height of 21 with two shares of 0.5 gives bands of 10 and 11.
    const int nBand = i + 1 == bands.size() ? rect.bottom() - y + 1
                                            : static_cast<int>(rect.height() * bands[i].nShare);
    if (nBand <= 0) continue;
    QLinearGradient gradient(0, y, 0, y + nBand);
    gradient.setColorAt(0, toQColor(bands[i].nFrom));
    gradient.setColorAt(1, toQColor(bands[i].nTo));
    painter.fillRect(QRect(rect.left(), y, rect.width(), nBand), gradient);
    y += nBand;
  }
}

// The triangle is 8 pixels wide and points up for ascending, down otherwise. It starts 10 pixels
// left of the cell's right edge, which paintHeaderCell() allows for when it shortens the text.
void drawSortMarker(QPainter& painter, const QRect& cell, bool lAscending, Rgb color) {
  const int x = cell.right() - 10;
  const int y = cell.center().y();
  QPolygon triangle;
  if (lAscending)
    triangle << QPoint(x, y + 2) << QPoint(x + 8, y + 2) << QPoint(x + 4, y - 2);
  else
    triangle << QPoint(x, y - 2) << QPoint(x + 8, y - 2) << QPoint(x + 4, y + 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(color));
  painter.drawPolygon(triangle);
}

}  // namespace

void GridPainter::paint(QPainter& painter, const GridFrame& frame) const {
  // Set before any text is fitted, because the widths are measured with the painter's current
  // font.
  painter.setFont(toQFont(frame.oFont));
  // Must come before the rows: it fills the full height of the strip and would cover the current
  // row's arrow.
  paintMarkerColumn(painter, frame);
  if (frame.lHeader) paintHeader(painter, frame);
  for (const RowFrame& row : frame.aRows)
    paintRow(painter, frame, row);
  paintBelowRows(painter, frame);
  // Drawn after the area below the rows, since complete dividers run down through it.
  if (frame.nColDividerStyle > 0) paintColumnLines(painter, frame);
  if (frame.nRowDividerStyle > 0)
    for (const RowFrame& row : frame.aRows)
      paintRowLines(painter, frame, row);
}

void GridPainter::paintMarkerColumn(QPainter& painter, const GridFrame& frame) const {
  const GridGeometry& geo = frame.geo;
  const int nWidth = geo.recSelWidth();
  if (nWidth <= 0) return;
  const int nBottom = geo.clientHeight() - 1;
  painter.fillRect(QRect(0, 0, nWidth, geo.clientHeight()), toQColor(frame.nRecSelColor));
  vline(painter, nWidth - 3, geo.headerHeight(), nBottom, highlight());
  vline(painter, nWidth - 2, geo.headerHeight(), nBottom, shadow());
  vline(painter, 0, 0, nBottom, shadow());
  vline(painter, 1, 0, nBottom, highlight());
}

void GridPainter::paintHeader(QPainter& painter, const GridFrame& frame) const {
  const GridGeometry& geo = frame.geo;
  const int nRight = geo.clientWidth() - 1;
  const int nBottom = geo.headerHeight() - 1;
  // Leaves the top two lines for the edge drawn next and the bottom line for the closing shadow. A
  // header 24 high is filled from 2 to 22 and closed at 23. The limits at 0 keep a very small grid
  // from giving negative sizes.
  painter.fillRect(QRect(2, 2, std::max(0, geo.clientWidth() - 2), std::max(0, nBottom - 2)),
                   toQColor(frame.headerColors.nBack));
  hline(painter, 2, nRight, 0, shadow());
  hline(painter, 2, nRight, 1, highlight());
  const auto& spans = geo.columns();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    vline(painter, spans[i].nLeft - 2, 2, nBottom - 1, shadow());
    vline(painter, spans[i].nLeft - 1, 2, nBottom - 1, highlight());
    paintHeaderCell(painter, frame, spans[i], static_cast<int>(i));
  }
  // The loop draws separators to the left of the columns, so the last column needs its own pair on
  // the right, if there is room.
  if (!spans.empty() && spans.back().right() < geo.clientWidth()) {
    vline(painter, spans.back().right(), 2, nBottom - 1, shadow());
    vline(painter, spans.back().right() + 1, 2, nBottom - 1, highlight());
  }
  hline(painter, 0, nRight, nBottom, shadow());
}

void GridPainter::paintHeaderCell(QPainter& painter, const GridFrame& frame, const ColumnSpan& span,
                                  int nIndex) const {
  // A column that runs past the client edge is cut there; one that starts at or beyond the edge
  // ends up with no width and is skipped.
  const QRect cell(span.nLeft, 2, std::min(span.nWidth, frame.geo.clientWidth() - span.nLeft),
                   frame.geo.headerHeight() - 3);
  if (cell.width() <= 0) return;
  const bool lPressed = frame.nPressedHeader == span.nPos;
  fillGradient(painter, cell, lPressed ? frame.pressedGradient : frame.gradient);
  const HeaderFrame& header = frame.aHeaders[static_cast<std::size_t>(nIndex)];
  QRect text = cell.adjusted(3, 0, -3, 0);
  if (!header.cOrder.empty()) {
    drawSortMarker(painter, cell, header.cOrder == "A", frame.headerColors.nText);
    // With the cell's right edge at 100, the text now ends at 85 and the marker starts at 90.
    text.setRight(text.right() - 12);
  }
  // The sort marker leaves the painter without a pen, so the text colour has to be set after it.
  painter.setPen(toQColor(frame.headerColors.nText));
  const FittedText fitted =
      fitCellText(painter.fontMetrics(), header.cText, header.nAlign, false, text.width());
  painter.drawText(text, fitted.nFlags, fitted.cText);
}

void GridPainter::paintRow(QPainter& painter, const GridFrame& frame, const RowFrame& row) const {
  const GridGeometry& geo = frame.geo;
  const int nTop = geo.rowTop(row.nRow);
  // Cells fill up to the client edge: a column that runs past it is cut
  // there, and no pixel of the client area is left unpainted.
  const int nLimit = geo.clientWidth();
  const auto& spans = geo.columns();
  if (row.lCurrent && geo.recSelWidth() > 0) {
    // The tip stays clear of the raised edge on the strip's right side: in a strip 20 wide it is
    // at 13, while the edge lines are at 17 and 18.
    const int nArrowRight = geo.recSelWidth() - 1 - 6;
    const int nMid = nTop + geo.rowHeight() / 2;
    QPolygon arrow;
    arrow << QPoint(nArrowRight - kArrowWidth, nMid - kArrowHeight / 2) << QPoint(nArrowRight, nMid)
          << QPoint(nArrowRight - kArrowWidth, nMid + kArrowHeight / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const ColumnSpan& span = spans[i];
    const CellFrame& cell = row.aCells[i];
    // With styles 1 to 4, columns after the first also fill the pixel to their left; other styles
    // start exactly at nLeft.
    const bool lWiden = i > 0 && frame.nColDividerStyle >= 1 && frame.nColDividerStyle <= 4;
    const int nFrom = span.nLeft - (lWiden ? 1 : 0);
    const int nTo = std::min(span.right(), nLimit);
    if (nTo > nFrom)
      painter.fillRect(QRect(nFrom, nTop, nTo - nFrom, geo.rowHeight()),
                       toQColor(cell.colors.nBack));
    painter.setPen(toQColor(cell.colors.nText));
    const QRect box = geo.cellTextBox(span, row.nRow);
    const FittedText fitted =
        fitCellText(painter.fontMetrics(), cell.cText, cell.nAlign, cell.lNumber, box.width());
    painter.drawText(box, fitted.nFlags, fitted.cText);
  }
  const int nAfter = spans.empty() ? geo.recSelWidth() : spans.back().right();
  if (nAfter < geo.clientWidth()) {
    // The space after the last column takes the current row's colour only from marquee style 4 on;
    // below that it looks like an ordinary row.
    const Rgb back = row.lCurrent && frame.nMarqueeStyle >= 4 ? frame.currentRowColors.nBack
                                                              : frame.stdColors.nBack;
    painter.fillRect(QRect(nAfter, nTop, geo.clientWidth() - nAfter, geo.rowHeight()),
                     toQColor(back));
  }
}

void GridPainter::paintBelowRows(QPainter& painter, const GridFrame& frame) const {
  const GridGeometry& geo = frame.geo;
  // Rows count from 1, so this is the first line after the last row shown, or the place of row 1
  // when there are none. The strip on the left is left out because the marker column has already
  // filled it.
  const int nTop = geo.rowTop(frame.nRowsShown + 1);
  const int nBottom = geo.clientHeight() - geo.footerHeight();
  if (nBottom <= nTop) return;
  const int nLeft = geo.recSelWidth();
  painter.fillRect(QRect(nLeft, nTop, geo.clientWidth() - nLeft, nBottom - nTop),
                   toQColor(frame.stdColors.nBack));
}

void GridPainter::paintColumnLines(QPainter& painter, const GridFrame& frame) const {
  const GridGeometry& geo = frame.geo;
  const int nTop = geo.headerHeight();
  // Complete dividers go down to the footer, the others end at the bottom of the last row shown.
  const int nBottom = frame.lColDividerComplete ? geo.clientHeight() - geo.footerHeight() - 1
                                                : geo.rowTop(frame.nRowsShown + 1) - 1;
  const bool l3d = frame.nColDividerStyle >= 5;
  for (const ColumnSpan& span : geo.columns()) {
    vline(painter, span.right(), nTop, nBottom, l3d ? shadow() : frame.nLinePen);
    if (l3d) vline(painter, span.right() + 1, nTop, nBottom, highlight());
  }
}

void GridPainter::paintRowLines(QPainter& painter, const GridFrame& frame,
                                const RowFrame& row) const {
  const GridGeometry& geo = frame.geo;
  const int y = geo.rowTop(row.nRow) + geo.rowHeight() - 1;
  const int nLimit = geo.clientWidth() - 1;
  const bool l3d = frame.nRowDividerStyle >= 5;
  const Rgb color = l3d ? shadow() : frame.nLinePen;
  const auto& spans = geo.columns();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Segments after the first reach one pixel further on both sides, up to the client edge: a
    // column from 100 to 180 gets a line from 99 to 181.
    const int nFrom = spans[i].nLeft - (i > 0 ? 1 : 0);
    const int nTo = std::min(spans[i].right() + (i > 0 ? 1 : 0), nLimit);
    hline(painter, nFrom, nTo, y, color);
  }
  // From marquee style 4 on, the space after the last column belongs to the row as well, so its
  // line continues to the client edge.
  if (frame.nMarqueeStyle >= 4 && geo.lastColumnShown() && !spans.empty())
    hline(painter, spans.back().right(), nLimit, y, color);
  if (geo.recSelWidth() > 0) {
    hline(painter, 1, geo.recSelWidth() - 2, y, shadow());
    // The highlight falls one pixel below the row, which for a row at the very bottom may be
    // outside the client area.
    if (y + 1 < geo.clientHeight()) hline(painter, 1, geo.recSelWidth() - 2, y + 1, highlight());
  }
}

}  // namespace ws
