/*
 * Lays the grid out in pixels once, in the constructor, and answers hit tests and rectangle
 * questions from the stored numbers. Columns become spans from left to right with 2 pixels between
 * them; rows share one height below the header. Rows and columns count from 1, so the hit tests
 * use 0 for a miss.
 */
#include "grid/grid_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "grid/txbrowse.h"

namespace ws {

GridGeometry::GridGeometry(const TXBrowse& oBrw)
    : nClientWidth(oBrw.clientWidth()),
      nClientHeight(oBrw.clientHeight()),
      nHeader(oBrw.headerHeight()),
      nFooter(oBrw.footerHeight()),
      nRowHeight(std::max(1, oBrw.nRowHeight.value_or(1))),
      nRecSel(oBrw.lRecordSelector ? oBrw.nRecSelWidth : 0),
      nRows(oBrw.RowCount()) {
  int nLeft = nRecSel;
  for (int nVisualCol = std::max(1, oBrw.nColOffset); nVisualCol <= oBrw.displayCount();
       ++nVisualCol) {
    // The first column is laid out even when the record selector already fills the width.
    if (nLeft >= nClientWidth && !aSpans.empty()) break;
    TXBrwColumn* oCol = oBrw.colAtVisual(nVisualCol);
    aSpans.push_back({nVisualCol, oCol, nLeft, oCol->nWidth.value_or(0)});
    lLastShown = nVisualCol == oBrw.displayCount();
    nLeft += oCol->nWidth.value_or(0) + 2;
  }
}

const ColumnSpan* GridGeometry::spanAtVisual(int nVisualCol) const {
  for (const ColumnSpan& span : aSpans)
    if (span.nPos == nVisualCol) return &span;
  return nullptr;
}

int GridGeometry::rowAt(int y) const {
  if (y < nHeader) return 0;
  const int nRow = (y - nHeader) / nRowHeight + 1;
  return nRow <= nRows ? nRow : 0;
}

int GridGeometry::columnAt(int x) const {
  for (const ColumnSpan& span : aSpans)
    if (x >= span.nLeft - 2 && x < span.right()) return span.nPos;
  return 0;
}

int GridGeometry::columnEdgeAt(int x) const {
  for (const ColumnSpan& span : aSpans)
    if (std::abs(x - span.right()) <= 1) return span.nPos;
  return 0;
}

int GridGeometry::rowLineAt(int y, int nRowsShown) const {
  for (int nRow = 1; nRow <= std::min(nRows, nRowsShown); ++nRow)
    if (std::abs(y - (rowTop(nRow) + nRowHeight - 1)) <= 1) return nRow;
  return 0;
}

std::pair<int, int> GridGeometry::rowsIn(const QRect& rect) const {
  // A rectangle below the last row gives a first row greater than the last, meaning no rows.
  const int nFirst = std::max(1, (rect.top() - nHeader) / nRowHeight + 1);
  const int nLast = std::min(nRows, (std::max(rect.bottom(), nHeader) - nHeader) / nRowHeight + 1);
  return {nFirst, nLast};
}

QRect GridGeometry::cellTextBox(const ColumnSpan& span, int nRow) const {
  const int nLeft = span.nLeft + 3;
  const int nRight = std::min(nLeft + span.nWidth - 6, nClientWidth - 4);
  return QRect(nLeft, rowTop(nRow) + 2, std::max(0, nRight - nLeft), nRowHeight - 4);
}

}  // namespace ws
