// Row heights, column widths, fitting and stretching of the grid.
#include <algorithm>

#include "grid/row_reader.h"
#include "grid/txbrowse.h"
#include "grid/value_transform.h"

namespace ws {

namespace {

constexpr int kCellPadding = 6;

// A text without a line break, even an empty one, counts as one line, and a trailing break adds
// another.
int lineCount(const std::string& cText) {
  return 1 + static_cast<int>(std::count(cText.begin(), cText.end(), '\n'));
}

// The width a cell text takes as drawn: a one-line cell draws its line
// breaks as blanks, a taller one puts each line under the last.
int drawnTextWidth(const GridFont& oFont, std::string cText, int nDataLines) {
  if (nDataLines > 1) return widestLineWidth(oFont, cText);
  // Each break character becomes its own blank, so a CR LF pair counts as two blanks in the
  // measured width.
  std::replace(cText.begin(), cText.end(), '\r', ' ');
  std::replace(cText.begin(), cText.end(), '\n', ' ');
  return gridTextWidth(oFont, cText);
}

}  // namespace

int TXBrowse::dataHeight() const {
  return gridFontHeight(oFont);
}
int TXBrowse::headerTextHeight() const {
  return gridFontHeight(oFont);
}

// With a font height of 16 and two data lines, the row is 36 high without a divider, 37 with
// styles 1 to 4 and 38 from style 5 up.
int TXBrowse::standardRowHeight() const {
  return dataHeight() * nDataLines + 4 + (nRowDividerStyle != 0 ? 1 : 0) +
         (nRowDividerStyle >= 5 ? 1 : 0);
}

// Columns settle their types and widths first, then the heights follow, then the postponed fits
// run, and stretching comes last because it shares out whatever width the others leave. The
// tallest header sets the height for all: two lines at font height 16 give 32 + 7 = 39.
void TXBrowse::Adjust() {
  for (const auto& oCol : aCols)
    oCol->Adjust();
  int nHeaderText = headerTextHeight();
  for (const auto& oCol : aCols)
    nHeaderText = std::max(nHeaderText, headerTextHeight() * lineCount(oCol->cHeader));
  nHeaderHeight = nHeaderText + 7;
  nFooterHeight = nHeaderHeight;
  // A row height set beforehand is kept.
  if (!nRowHeight) nRowHeight = standardRowHeight();
  KeyCount();
  // This must be set before the queue runs, or a postponed AutoFit would only queue itself again.
  lAdjusted = true;
  // The queue is moved out and emptied first, so an action that queues another does not disturb
  // this loop.
  const auto queued = std::move(aAfterAdjust);
  aAfterAdjust.clear();
  for (const auto& action : queued)
    action();
  ColStretch();
}

// Before Adjust has run, the call is queued with its arguments. Afterwards it measures the first
// nRows entries and sets the widths; no list means all columns, while an empty list means none.
void TXBrowse::AutoFit(std::optional<std::vector<int>> aCreationOrders, int nRows,
                       bool lNoHeaderFooter, std::optional<int> nMaxWidth) {
  if (!lAdjusted) {
    // The choice is made now because Adjust gives a width to columns that lack one, and they could
    // not be told apart later.
    if (!aCreationOrders) {
      aCreationOrders.emplace();
      for (const auto& oCol : aCols)
        if (!oCol->nWidth) aCreationOrders->push_back(oCol->nCreationOrder);
    }
    aAfterAdjust.push_back([this, aCreationOrders, nRows, lNoHeaderFooter, nMaxWidth] {
      AutoFit(aCreationOrders, nRows, lNoHeaderFooter, nMaxWidth);
    });
    return;
  }
  std::vector<TXBrwColumn*> fitted;
  if (aCreationOrders) {
    // Creation orders count from 1 and index aCols directly; those outside the range are passed
    // over.
    for (int nCreationOrder : *aCreationOrders)
      if (nCreationOrder >= 1 && nCreationOrder <= static_cast<int>(aCols.size()))
        fitted.push_back(aCols[static_cast<std::size_t>(nCreationOrder - 1)].get());
  } else {
    for (const auto& oCol : aCols)
      fitted.push_back(oCol.get());
  }
  std::vector<int> widest(fitted.size(), 0);
  {
    RowReader reader(*this);
    reader.goTop();
    if (KeyCount() > 0) {
      for (int nRow = 0; nRow < nRows; ++nRow) {
        for (std::size_t i = 0; i < fitted.size(); ++i) {
          // Trailing blanks never widen a column; leading ones are dropped for numbers only, since
          // in text they are part of what is shown.
          std::string text = trimCellText(fitted[i]->StrData(), fitted[i]->Value().isNumber());
          widest[i] = std::max(widest[i], drawnTextWidth(oFont, std::move(text), nDataLines));
        }
        if (reader.skip(1) == 0) break;
      }
    }
  }
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    // The rows read are only the first ones; numbers further down must fit too.
    int nFit = std::max(widest[i], fitted[i]->numberWidth());
    if (!lNoHeaderFooter) {
      nFit = std::max(nFit, fitted[i]->headerWidth());
      if (lFooter) nFit = std::max(nFit, gridTextWidth(oFont, fitted[i]->cFooter));
    }
    // A column with nothing to measure stays at 0 rather than getting padding alone.
    if (nFit > 0) nFit += kCellPadding;
    // The limit includes the padding: a text of 98 with a limit of 100 gives 100, not 104.
    if (nMaxWidth) nFit = std::min(nFit, *nMaxWidth);
    fitted[i]->nWidth = nFit;
  }
  redraw(Redraw::All);
}

// Each shown column takes 2 more than its width: a selector of 20 and columns of 50 and 80 make
// 154.
int TXBrowse::totalColumnWidth() const {
  int nTotal = lRecordSelector ? nRecSelWidth : 0;
  for (int nVisualCol = 1; nVisualCol <= displayCount(); ++nVisualCol)
    nTotal += colAtVisual(nVisualCol)->nWidth.value_or(0) + 2;
  return nTotal;
}

int TXBrowse::clientWidth() const {
  return nWidth - (pView ? pView->frameAllowance().width() : 0);
}

int TXBrowse::clientHeight() const {
  return nHeight - (pView ? pView->frameAllowance().height() : 0);
}

// Counts whole rows only, and gives 0 while no row height is set, so callers that need a page
// raise it to 1.
int TXBrowse::RowCount() const {
  const int nRow = nRowHeight.value_or(0);
  if (nRow <= 0) return 0;
  return std::max(0, (clientHeight() - headerHeight() - footerHeight()) / nRow);
}

// Returns the size that shows all columns and the wanted rows; only with lResize are the grid's
// own size and place changed. Without it, the current width decides whether the scroll bar is
// counted.
std::pair<int, int> TXBrowse::BrwFitSize(bool lResize, std::optional<int> nRows) {
  const Position nShown = std::min<Position>(nRows.value_or(RowCount()), nLen);
  const int nFitWidth = totalColumnWidth() + 1 + (pView ? pView->frameAllowance(false).width() : 0);
  const QSize ownerNow = pView ? pView->ownerClientSize() : QSize(nFitWidth, 0);
  const int nNewWidth =
      lResize ? std::min(nFitWidth, ownerNow.width() - 2 * nRightMargin.value_or(0)) : nWidth;
  // Columns wider than the grid bring the horizontal scroll bar, which takes
  // its height from the rows unless it is counted here.
  const int nAllowanceHeight = pView ? pView->frameAllowance(nNewWidth < nFitWidth).height() : 0;
  // Room is kept for at least three rows, even when fewer entries exist.
  const int nFitHeight = static_cast<int>(std::max<Position>(3, nShown)) * nRowHeight.value_or(0) +
                         headerHeight() + footerHeight() + 1 + nAllowanceHeight;
  if (lResize) {
    const QSize owner = pView ? ownerNow : QSize(nFitWidth, nFitHeight);
    nWidth = nNewWidth;
    nHeight = nFitHeight;
    if (nRightMargin) nLeft = owner.width() - *nRightMargin - nWidth;
    if (nBottomMargin) nTop = owner.height() - *nBottomMargin - nHeight;
    if (pView) pView->placeGrid(nTop, nLeft, nWidth, nHeight);
    clampRowSel();
  }
  return {nFitWidth, nFitHeight};
}

// A positive nCol is a creation order, -1 the last column shown, and -2 lets the column types
// decide. A column that is hidden, or another value, stretches nothing.
void TXBrowse::ColStretch(std::optional<int> nCol) {
  if (!nCol) nCol = nStretchCol;
  // The earlier stretch is undone before measuring; otherwise the total would already include it
  // and no spare width would be found.
  if (nStretchedCol && *nStretchedCol <= static_cast<int>(aCols.size()))
    aCols[static_cast<std::size_t>(*nStretchedCol - 1)]->nWidth = nWidthBeforeStretch;
  nStretchedCol.reset();
  if (!nCol || displayCount() == 0) return;
  const int nTotal = totalColumnWidth();
  const int nClient = clientWidth();
  if (nTotal >= nClient) return;

  TXBrwColumn* oChosen = nullptr;
  if (*nCol > 0) {
    for (int nVisualCol = 1; nVisualCol <= displayCount(); ++nVisualCol)
      if (colAtVisual(nVisualCol)->nCreationOrder == *nCol) oChosen = colAtVisual(nVisualCol);
  } else if (*nCol == -1) {
    oChosen = colAtVisual(displayCount());
  } else if (*nCol == -2) {
    TXBrwColumn* oWidest = nullptr;
    for (int nVisualCol = displayCount(); nVisualCol >= 1 && !oChosen; --nVisualCol) {
      TXBrwColumn* oCol = colAtVisual(nVisualCol);
      const std::string& cType = oCol->cDataType;
      if (cType == "F" || cType == "M" || cType == "P") oChosen = oCol;
      const bool lText = cType.empty() || cType == "C";
      // Scanning from the last column, a later column wins a tie.
      if (lText && (!oWidest || oCol->nWidth.value_or(0) > oWidest->nWidth.value_or(0)))
        oWidest = oCol;
    }
    if (!oChosen) oChosen = oWidest ? oWidest : colAtVisual(displayCount());
  }
  if (!oChosen) return;
  nStretchedCol = oChosen->nCreationOrder;
  nWidthBeforeStretch = oChosen->nWidth.value_or(0);
  // One pixel is left free: a client width of 400, a total of 300 and a column of 80 give 179.
  oChosen->nWidth = nWidthBeforeStretch + (nClient - nTotal - 1);
}

void TXBrowse::FontSize(int nDelta) {
  if (oFont.nHeight >= 0) return;
  // The height is negative, so a larger font is further below zero: -12 with a delta of 2 becomes
  // -14. It stops at -1 and never reaches zero.
  oFont.nHeight = std::min(-1, oFont.nHeight - nDelta);
  nHeaderHeight = headerTextHeight() * nHeaderLines + 7;
  nFooterHeight = nHeaderHeight;
  nRowHeight = standardRowHeight();
  // Taller rows mean fewer of them, so the current row may now lie outside the window.
  clampRowSel();
  redraw(Redraw::All);
}

void TXBrowse::setColumnWidth(TXBrwColumn& oCol, int nNewWidth) {
  if (nStretchedCol == oCol.nCreationOrder) {
    // The user sized the column that took the spare width: that width is
    // theirs now, so no column is stretched any more (the spare width stays
    // blank) rather than one that would take it back.
    nStretchedCol.reset();
    nStretchCol.reset();
  }
  // If another column is stretched, it gets its own width back and then takes the spare width that
  // remains.
  oCol.nWidth = nNewWidth;
  ColStretch();
  redraw(Redraw::All);
}

}  // namespace ws
