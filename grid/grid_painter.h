#pragma once

#include <QString>

class QFontMetrics;
class QPainter;
class QRect;

namespace ws {

struct GridFrame;
struct RowFrame;
struct ColumnSpan;

// A cell or header text as it is drawn in a box: whole when it fits; a fill
// mark for a number that does not; otherwise from its start to an ellipsis.
struct FittedText {
  QString cText;
  int nFlags = 0;  // Qt alignment and text flags
};
FittedText fitCellText(const QFontMetrics& metrics, const QString& cText, int nAlign, bool lNumber,
                       int nWidth);

// Draws a grid frame in the 2007 style: marker column, gradient header with
// raised separators, the rows with their state colours, column and row lines.
// Const and stateless: everything comes from the frame.
class GridPainter {
 public:
  void paint(QPainter& painter, const GridFrame& frame) const;

  // The small right-pointing arrow of the current row's marker cell.
  static constexpr int kArrowWidth = 5;
  static constexpr int kArrowHeight = 9;

 private:
  void paintMarkerColumn(QPainter& painter, const GridFrame& frame) const;
  void paintHeader(QPainter& painter, const GridFrame& frame) const;
  void paintHeaderCell(QPainter& painter, const GridFrame& frame, const ColumnSpan& span,
                       int nIndex) const;
  void paintRow(QPainter& painter, const GridFrame& frame, const RowFrame& row) const;
  void paintBelowRows(QPainter& painter, const GridFrame& frame) const;
  void paintColumnLines(QPainter& painter, const GridFrame& frame) const;
  void paintRowLines(QPainter& painter, const GridFrame& frame, const RowFrame& row) const;
};

}  // namespace ws
