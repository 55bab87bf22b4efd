/*
 * Copies the grid's look and its visible rows into a GridFrame. buildFrame first has readLook take
 * colours, font and headers, then steps a RowReader through the requested rows while readCell
 * reads each displayed column. Columns give the values of the row the reader stands on, so moving
 * and reading must stay in step.
 */
#include "grid/grid_frame.h"

#include <algorithm>

#include "grid/row_reader.h"
#include "grid/txbrowse.h"
#include "grid/value_transform.h"
#include "ui/display_text.h"
#include "values/bounded_text.h"

namespace ws {

namespace {

Rgb linePen(const TXBrowse& oBrw, int nStyle) {
  switch (nStyle) {
    case 1:
      return oBrw.nColorPen;
    case 2:
      return rgb(128, 128, 128);
    case 3:
      return oBrw.bClrStd().nText;
    case 4:
      return rgb(192, 192, 192);
    default:
      return systemColor(16);
  }
}

CellFrame readCell(const TXBrwColumn& oCol, bool lArrayData) {
  CellFrame cell;
  const int nAlign = oCol.nDataStrAlign.value_or(AlignLeft);
  cell.cText = qtDisplayText(trimCellText(oCol.StrData(), nAlign == AlignCenter));
  cell.nAlign = nAlign;
  const Value uValue = oCol.Value();
  cell.lNumber = uValue.isNumber();
  // Numbers and dates line up on the right even in a text column.
  if (lArrayData && nAlign == AlignLeft &&
      (uValue.isNumber() || uValue.type() == Value::Type::Date))
    cell.nAlign = AlignRight;
  return cell;
}

void readLook(TXBrowse& oBrw, bool lFocus, GridFrame& frame) {
  frame.oFont = oBrw.oFont;
  frame.lHeader = oBrw.lHeader;
  frame.nColDividerStyle = oBrw.nColDividerStyle;
  frame.nRowDividerStyle = oBrw.nRowDividerStyle;
  frame.lColDividerComplete = oBrw.lColDividerComplete;
  frame.nMarqueeStyle = oBrw.nMarqueeStyle;
  // One pen serves both kinds of divider, and the higher style number picks it: column style 1
  // with row style 4 gives the light grey of 4.
  frame.nLinePen = linePen(oBrw, std::max(oBrw.nColDividerStyle, oBrw.nRowDividerStyle));
  frame.nRecSelColor = oBrw.nRecSelColor;
  frame.stdColors = oBrw.bClrStd();
  frame.currentRowColors = !lFocus             ? oBrw.bClrSel()
                           : oBrw.bClrRowFocus ? oBrw.bClrRowFocus()
                                               : oBrw.bClrSelFocus();
  frame.headerColors = oBrw.bClrHeader();
  frame.gradient = oBrw.bClrGrad(false);
  frame.pressedGradient = oBrw.bClrGrad(true);
  for (const ColumnSpan& span : frame.geo.columns())
    frame.aHeaders.push_back({qtDisplayText(boundedCopy(span.oCol->cHeader)),
                              span.oCol->nHeadStrAlign.value_or(0), span.oCol->cOrder});
}

}  // namespace

GridFrame buildFrame(TXBrowse& oBrw, const GridGeometry& geo, bool lFocus, int nFirst, int nLast) {
  GridFrame frame(geo);
  readLook(oBrw, lFocus, frame);
  // An empty grid still returns its look and headers, so it can be drawn without rows.
  if (!oBrw.hasRows() || geo.rowCount() == 0) return frame;

  const TXBrowse::Position nKeyNo = oBrw.KeyNo();
  // Key number of the top screen row. With KeyNo 20 on screen row 5 it is 16; if nLen is 22, 7
  // rows are shown, provided that many fit.
  const TXBrowse::Position nTop = nKeyNo - (oBrw.nRowSel - 1);
  frame.nRowsShown =
      static_cast<int>(std::clamp<TXBrowse::Position>(oBrw.nLen - nTop + 1, 0, geo.rowCount()));
  nFirst = std::max(nFirst, 1);
  nLast = std::min(nLast, frame.nRowsShown);
  if (nFirst > nLast) return frame;

  const ColorPair cellColors = lFocus ? oBrw.bClrSelFocus() : oBrw.bClrSel();
  const bool lArrayData = oBrw.nDataType == 2;
  RowReader reader(oBrw);
  // The reader starts on the selected row, and skip reports how far it really moved, so nAt is the
  // screen row reached: from row 5 to nFirst 2, a full skip gives -3 + 5 = 2.
  TXBrowse::Position nAt = reader.skip(nFirst - oBrw.nRowSel) + oBrw.nRowSel;
  // A skip that falls short leaves nAt different from nRow and ends the loop, so no row is read
  // twice.
  for (int nRow = nFirst; nRow <= nLast && nAt == nRow; ++nRow) {
    RowFrame row;
    row.nRow = nRow;
    row.lCurrent = nRow == oBrw.nRowSel;
    for (const ColumnSpan& span : geo.columns()) {
      CellFrame cell = readCell(*span.oCol, lArrayData);
      const bool lCurrentCell = row.lCurrent && span.nPos == oBrw.nColSel;
      // The selected cell takes precedence over the current row, which has its own colours only
      // from marquee style 4 up.
      cell.colors = lCurrentCell                                ? cellColors
                    : (row.lCurrent && oBrw.nMarqueeStyle >= 4) ? frame.currentRowColors
                                                                : frame.stdColors;
      row.aCells.push_back(std::move(cell));
    }
    frame.aRows.push_back(std::move(row));
    if (nRow < nLast) nAt += reader.skip(1);
  }
  return frame;
}

}  // namespace ws
