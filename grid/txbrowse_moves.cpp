// Movements of the current row and column, and the changes they bring.
#include <algorithm>

#include "grid/txbrowse.h"

namespace ws {

void TXBrowse::DrawLine(int nRow) const {
  if (pView && nRow >= 1) pView->redrawRow(nRow);
}

// Keeps nRowSel in step with the source's position. With 100 entries, 10 rows and entry 97
// current, the last possible top is 91, so the row must be 7 to 10. Entry 3 can be no lower than
// row 3, as nothing precedes entry 1.
void TXBrowse::clampRowSel() {
  const int nRows = std::max(1, RowCount());
  const Position nKeyNo = hasRows() ? KeyNo() : 1;
  const Position nMax = std::max<Position>(1, std::min<Position>(nRows, nKeyNo));
  // No blank rows below the last entry while entries remain above the top:
  // the top entry is at most the one that ends the data on the last row.
  const Position nLastTop = std::max<Position>(1, nLen - nRows + 1);
  // Bounding this by nMax keeps the range below valid, which std::clamp requires.
  const Position nMin = std::clamp<Position>(nKeyNo - nLastTop + 1, 1, nMax);
  nRowSel = static_cast<int>(std::clamp<Position>(nRowSel, nMin, nMax));
}

// Steps one entry at a time and stops early at the end of the data. The highlight moves down until
// the last row, then the content scrolls under it. Typed search text is dropped, but cLastSeek
// stays, so the search can still be repeated.
void TXBrowse::GoDown(int nRows) {
  cSeek.clear();
  if (!hasRows() || eof()) return;
  bool lMoved = false;
  for (int i = 0; i < nRows; ++i) {
    if (Skip(1) == 0) break;
    lMoved = true;
    if (nRowSel < RowCount()) {
      DrawLine(nRowSel);
      ++nRowSel;
    } else {
      redraw(Redraw::ScrollUp);
      // After the scroll, the entry that was current sits one row higher and must lose its
      // highlight. In a one-row window this is row 0, which DrawLine ignores.
      DrawLine(nRowSel - 1);
    }
  }
  DrawLine(nRowSel);
  // Change is called once for the whole movement, not once per entry.
  if (lMoved) Change(true);
}

void TXBrowse::GoUp(int nRows) {
  cSeek.clear();
  if (!hasRows()) return;
  bool lMoved = false;
  for (int i = 0; i < nRows; ++i) {
    if (Skip(-1) == 0) break;
    lMoved = true;
    if (nRowSel > 1) {
      DrawLine(nRowSel);
      --nRowSel;
    } else {
      redraw(Redraw::ScrollDown);
      DrawLine(nRowSel + 1);
    }
  }
  DrawLine(nRowSel);
  if (lMoved) Change(true);
}

// Works out the target without moving anything; no value means the jump would lead nowhere, so
// jump neither redraws nor reports a change.
std::optional<TXBrowse::RowTarget> TXBrowse::planJump(RowJump eJump, Position nKeyNo) const {
  const int nPage = std::max(1, RowCount());
  switch (eJump) {
    case RowJump::Top:
      return RowTarget{1, 1};
    case RowJump::Bottom:
      return RowTarget{nLen, static_cast<int>(std::min<Position>(nPage, nLen))};
    case RowJump::PageDown: {
      // With 95 entries, a page of 10, entry 90 current and row 4, only 5 entries are left: the
      // target is entry 95 on row 9, which clampRowSel then lowers to row 10.
      const Position nMoved = std::min<Position>(nPage, nLen - nKeyNo);
      if (nMoved <= 0) return std::nullopt;
      // Fewer entries than a page were left: the last entry is current and
      // the rows shown still fill the window.
      const int nRow =
          nMoved < nPage ? static_cast<int>(std::min<Position>(nRowSel + nMoved, nPage)) : nRowSel;
      return RowTarget{nKeyNo + nMoved, nRow};
    }
    case RowJump::PageUp: {
      const Position nMoved = std::min<Position>(nPage, nKeyNo - 1);
      if (nMoved <= 0) return std::nullopt;
      // Less than a full page above means entry 1 is reached, which belongs on row 1.
      return RowTarget{nKeyNo - nMoved, nMoved < nPage ? 1 : nRowSel};
    }
  }
  return std::nullopt;
}

void TXBrowse::jump(RowJump eJump) {
  cSeek.clear();
  if (!hasRows()) return;
  const Position nKeyNo = KeyNo();
  if (const std::optional<RowTarget> target = planJump(eJump, nKeyNo)) applyJump(*target, nKeyNo);
}

void TXBrowse::applyJump(const RowTarget& target, Position nOldPos) {
  const int nOldRow = nRowSel;
  BookMark(target.nPosition);
  nRowSel = target.nRow;
  // This must follow the BookMark call, because the allowed rows depend on the new position.
  clampRowSel();
  if (KeyNo() != nOldPos || nRowSel != nOldRow) Change(true);
  redraw(Redraw::All);
}

void TXBrowse::PageDown() {
  jump(RowJump::PageDown);
}

void TXBrowse::PageUp() {
  jump(RowJump::PageUp);
}

void TXBrowse::GoTop() {
  jump(RowJump::Top);
}

void TXBrowse::GoBottom() {
  jump(RowJump::Bottom);
}

// The position is brought into 1 to nLen; without nRow the highlight keeps its row as far as the
// data allows.
void TXBrowse::goToPosition(Position nPosition, std::optional<int> nRow) {
  if (!hasRows()) return;
  const Position nKeyNo = KeyNo();
  applyJump({std::clamp<Position>(nPosition, 1, nLen), nRow.value_or(nRowSel)}, nKeyNo);
}

// Moves the window and keeps the current entry while it stays visible. The result is the number of
// rows really scrolled, negative for upwards.
int TXBrowse::scrollRows(int nRows) {
  if (!hasRows()) return 0;
  const int nPage = std::max(1, RowCount());
  const Position nTopNow = KeyNo() - nRowSel + 1;
  const Position nLastTop = std::max<Position>(1, nLen - nPage + 1);
  const Position nTopNew = std::clamp<Position>(nTopNow + nRows, 1, nLastTop);
  const int nDelta = static_cast<int>(nTopNew - nTopNow);
  if (nDelta == 0) return 0;
  const Position nOld = KeyNo();
  nRowSel -= nDelta;
  // The current entry went off screen: the entry at the nearest edge row
  // becomes current.
  if (nRowSel < 1) {
    // With entry 15 on row 3 the top is 13; scrolling 5 makes the row -2, so Skip(3) moves to
    // entry 18, the new top.
    Skip(1 - nRowSel);
    nRowSel = 1;
  } else if (nRowSel > nPage) {
    Skip(nPage - nRowSel);
    nRowSel = nPage;
  }
  redraw(Redraw::All);
  if (KeyNo() != nOld) Change(true);
  return nDelta;
}

void TXBrowse::selectCell(int nRow, int nVisualCol) {
  cSeek.clear();
  // Focus is taken before the checks, so selecting in an empty grid still gives it the keyboard.
  if (pView) pView->focusGrid();
  if (!hasRows() || nRow < 1) return;
  const int nOldRow = nRowSel;
  const int nOldCol = nColSel;
  // Skip returns the entries really passed, so a row below the data selects the last entry: from
  // row 3 to row 8 with two entries left gives row 5.
  nRowSel += static_cast<int>(Skip(nRow - nRowSel));
  if (nVisualCol >= 1 && nVisualCol <= displayCount()) nColSel = nVisualCol;
  ensureColumnVisible();
  if (nRowSel != nOldRow) {
    DrawLine(nOldRow);
    DrawLine(nRowSel);
    // True stands for a new row, even if the column changed too; false means only the column
    // changed.
    Change(true);
  } else if (nColSel != nOldCol) {
    DrawLine(nRowSel);
    Change(false);
  }
}

void TXBrowse::ensureColumnVisible() {
  const int nOldOffset = nColOffset;
  // The number of shown columns may have dropped since the offset was set.
  nColOffset = std::clamp(nColOffset, 1, std::max(1, displayCount()));
  if (nColSel < nColOffset) nColOffset = nColSel;
  auto rightEdge = [this] {
    int nRight = lRecordSelector ? nRecSelWidth : 0;
    for (int nVisualCol = nColOffset; nVisualCol <= nColSel; ++nVisualCol)
      nRight += colAtVisual(nVisualCol)->nWidth.value_or(0) + 2;
    // The gap after the selected column need not be visible.
    return nRight - 2;
  };
  // Three columns of 100 with the third selected reach 304; in a width of 250 the offset goes to
  // 2, where they reach 202. The loop stops at the selected column, so one wider than the window
  // shows its left part.
  while (nColOffset < nColSel && rightEdge() > clientWidth())
    ++nColOffset;
  if (nColOffset != nOldOffset) redraw(Redraw::All);
}

void TXBrowse::GoRight() {
  cSeek.clear();
  if (nColSel >= displayCount()) return;
  ++nColSel;
  ensureColumnVisible();
  DrawLine(nRowSel);
  Change(false);
}

void TXBrowse::GoLeft() {
  cSeek.clear();
  if (nColSel <= 1) return;
  --nColSel;
  ensureColumnVisible();
  DrawLine(nRowSel);
  Change(false);
}

void TXBrowse::GoLeftMost() {
  cSeek.clear();
  if (nColSel == 1 || displayCount() == 0) return;
  nColSel = 1;
  ensureColumnVisible();
  DrawLine(nRowSel);
  Change(false);
}

void TXBrowse::GoRightMost() {
  cSeek.clear();
  if (nColSel >= displayCount()) return;
  nColSel = displayCount();
  ensureColumnVisible();
  DrawLine(nRowSel);
  Change(false);
}

void TXBrowse::moveColumn(int nFromVisual, int nToVisual) {
  if (nFromVisual < 1 || nFromVisual > displayCount() || nToVisual < 1 ||
      nToVisual > displayCount() || nFromVisual == nToVisual)
    return;
  const int nMoved = aDisplay[static_cast<std::size_t>(nFromVisual - 1)];
  // The selected column is remembered by creation order, since its visual number may change with
  // the move.
  const int nCurrent = selectedCol() ? selectedCol()->nCreationOrder : 0;
  aDisplay.erase(aDisplay.begin() + (nFromVisual - 1));
  // The erase has already closed the gap, so nToVisual is the final place in both directions:
  // moving B from 2 to 4 in A B C D E gives A C D B E.
  aDisplay.insert(aDisplay.begin() + (nToVisual - 1), nMoved);
  for (int nVisualCol = 1; nVisualCol <= displayCount(); ++nVisualCol)
    if (colAtVisual(nVisualCol)->nCreationOrder == nCurrent) nColSel = nVisualCol;
  redraw(Redraw::All);
}

bool TXBrowse::toggleColumn(int nCreationOrder) {
  if (nCreationOrder < 1 || nCreationOrder > static_cast<int>(aCols.size())) return false;
  TXBrwColumn* oCol = aCols[static_cast<std::size_t>(nCreationOrder - 1)].get();
  const auto shown = std::find(aDisplay.begin(), aDisplay.end(), nCreationOrder);
  if (shown != aDisplay.end()) {
    if (displayCount() == 1) return false;  // the only column shown stays
    aDisplay.erase(shown);
    oCol->lHide = true;
  } else {
    // A column shown again goes before the first one created later: adding 3 to the order 1, 4, 2
    // gives 1, 3, 4, 2.
    const auto later =
        std::find_if(aDisplay.begin(), aDisplay.end(), [&](int n) { return n > nCreationOrder; });
    aDisplay.insert(later, nCreationOrder);
    oCol->lHide = false;
  }
  // Hiding a column may leave the selection past the last one.
  nColSel = std::clamp(nColSel, 1, displayCount());
  ensureColumnVisible();
  ColStretch();
  redraw(Redraw::All);
  return true;
}

void TXBrowse::SetColumns(const QPoint& global) {
  if (pView && lAllowColHiding) pView->openColumnMenu(global);
}

bool TXBrowse::deleteRow() {
  if (!aArrayData.isArray() || !hasRows() || nArrayAt < 1) return false;
  auto& rows = aArrayData.items();
  if (static_cast<std::size_t>(nArrayAt) > rows.size()) return false;
  const Value deleted = var("ADELETED");
  // The row is recorded before the erase, as afterwards the same index belongs to the next entry.
  if (deleted.isArray()) deleted.items().push_back(rows[static_cast<std::size_t>(nArrayAt - 1)]);
  rows.erase(rows.begin() + (nArrayAt - 1));
  // The following entry takes the deleted one's place; deleting the last of 5 steps back to 4, and
  // deleting the only one gives 0.
  nArrayAt = std::min<Position>(nArrayAt, static_cast<Position>(rows.size()));
  // The count must be fresh before clampRowSel, which works from nLen.
  KeyCount();
  clampRowSel();
  redraw(Redraw::All);
  Change(true);
  return true;
}

}  // namespace ws
