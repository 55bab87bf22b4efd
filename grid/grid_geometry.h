#pragma once

#include <QRect>
#include <vector>

namespace ws {

class TXBrowse;
class TXBrwColumn;

// One displayed column as laid out on screen.
struct ColumnSpan {
  int nPos = 0;  // visual position, from 1
  TXBrwColumn* oCol = nullptr;
  int nLeft = 0;
  int nWidth = 0;
  int right() const { return nLeft + nWidth; }
};

// Where everything of the grid lies in its client area, taken from the
// model's members at one moment: header and row bands, the rows that fit,
// column edges, the cell text box, and hit testing. This is the one place
// where the model's screen rows (from 1) become pixel positions.
class GridGeometry {
 public:
  explicit GridGeometry(const TXBrowse& oBrw);

  int clientWidth() const { return nClientWidth; }
  int clientHeight() const { return nClientHeight; }
  int headerHeight() const { return nHeader; }
  int footerHeight() const { return nFooter; }
  int rowHeight() const { return nRowHeight; }
  int recSelWidth() const { return nRecSel; }
  // Whole rows that fit between the header and the footer.
  int rowCount() const { return nRows; }
  int rowTop(int nRow) const { return nHeader + (nRow - 1) * nRowHeight; }
  QRect rowRect(int nRow) const { return QRect(0, rowTop(nRow), nClientWidth, nRowHeight); }
  // The band the rows occupy: from the first row's top down to the footer.
  QRect dataRect() const {
    return QRect(0, nHeader, nClientWidth, nClientHeight - nHeader - nFooter);
  }
  QRect headerRect() const { return QRect(0, 0, nClientWidth, nHeader); }

  // Displayed columns from the leftmost shown one, while they start inside
  // the client area.
  const std::vector<ColumnSpan>& columns() const { return aSpans; }
  const ColumnSpan* spanAtVisual(int nVisualCol) const;
  bool lastColumnShown() const { return lLastShown; }

  // Screen row (from 1) under y among the rows that fit, or 0.
  int rowAt(int y) const;
  // Visual position of the column under x, or 0.
  int columnAt(int x) const;
  // Visual position of the column whose right edge is within 1 pixel of x.
  int columnEdgeAt(int x) const;
  // Screen row whose bottom line is within 1 pixel of y, among nRowsShown.
  int rowLineAt(int y, int nRowsShown) const;
  bool inHeader(int y) const { return nHeader > 0 && y >= 0 && y < nHeader; }
  // Rows (from 1) that a rectangle touches, clamped to the rows that fit.
  std::pair<int, int> rowsIn(const QRect& rect) const;
  // The text box of a cell: 2 in from the top, 3 from the left.
  QRect cellTextBox(const ColumnSpan& span, int nRow) const;

 private:
  int nClientWidth;
  int nClientHeight;
  int nHeader;
  int nFooter;
  int nRowHeight;
  int nRecSel;
  int nRows;
  bool lLastShown = false;
  std::vector<ColumnSpan> aSpans;
};

}  // namespace ws
