#pragma once

class QPainter;
class QRect;

namespace ws {

struct GridFrame;
struct RowFrame;
struct ColumnSpan;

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
