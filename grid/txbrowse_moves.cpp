// Movements of the current row and column, and the changes they bring.
#include <algorithm>

#include "grid/txbrowse.h"

namespace ws {

void TXBrowse::DrawLine(int nRow) const {
  if (pView && nRow >= 1) pView->redrawRow(nRow);
}

void TXBrowse::clampRowSel() {
  const int nRows = std::max(1, RowCount());
  const Position nKeyNo = HasRows() ? KeyNo() : 1;
  const Position nMax = std::max<Position>(1, std::min<Position>(nRows, nKeyNo));
  // No blank rows below the last entry while entries remain above the top:
  // the top entry is at most the one that ends the data on the last row.
  const Position nLastTop = std::max<Position>(1, nLen - nRows + 1);
  const Position nMin = std::clamp<Position>(nKeyNo - nLastTop + 1, 1, nMax);
  nRowSel = static_cast<int>(std::clamp<Position>(nRowSel, nMin, nMax));
}

void TXBrowse::afterVerticalMove(Position nOldPos, int nOldRow) {
  clampRowSel();
  if (KeyNo() != nOldPos || nRowSel != nOldRow) Change(true);
}

void TXBrowse::GoDown(int nRows) {
  cSeek.clear();
  if (!HasRows() || Eof()) return;
  bool lMoved = false;
  for (int i = 0; i < nRows; ++i) {
    if (Skip(1) == 0) break;
    lMoved = true;
    if (nRowSel < RowCount()) {
      DrawLine(nRowSel);
      ++nRowSel;
    } else {
      redraw(Redraw::ScrollUp);
      DrawLine(nRowSel - 1);
    }
  }
  DrawLine(nRowSel);
  if (lMoved) Change(true);
}

void TXBrowse::GoUp(int nRows) {
  cSeek.clear();
  if (!HasRows()) return;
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

void TXBrowse::PageDown() {
  cSeek.clear();
  if (!HasRows()) return;
  const int nPage = std::max(1, RowCount());
  const Position nOld = KeyNo();
  const int nOldRow = nRowSel;
  const Position nMoved = Skip(nPage);
  if (nMoved == 0) return;
  // Fewer entries than a page were left: the last entry is current and the
  // rows shown still fill the window.
  if (nMoved < nPage) nRowSel = static_cast<int>(std::min<Position>(nRowSel + nMoved, nPage));
  afterVerticalMove(nOld, nOldRow);
  redraw(Redraw::All);
}

void TXBrowse::PageUp() {
  cSeek.clear();
  if (!HasRows()) return;
  const int nPage = std::max(1, RowCount());
  const Position nOld = KeyNo();
  const int nOldRow = nRowSel;
  const Position nMoved = -Skip(-nPage);
  if (nMoved == 0) return;
  if (nMoved < nPage) nRowSel = 1;
  afterVerticalMove(nOld, nOldRow);
  redraw(Redraw::All);
}

void TXBrowse::GoTop() {
  cSeek.clear();
  if (!HasRows()) return;
  const Position nOld = KeyNo();
  const int nOldRow = nRowSel;
  GoTopData();
  nRowSel = 1;
  afterVerticalMove(nOld, nOldRow);
  redraw(Redraw::All);
}

void TXBrowse::GoBottom() {
  cSeek.clear();
  if (!HasRows()) return;
  const Position nOld = KeyNo();
  const int nOldRow = nRowSel;
  GoBottomData();
  nRowSel = static_cast<int>(std::min<Position>(std::max(1, RowCount()), nLen));
  afterVerticalMove(nOld, nOldRow);
  redraw(Redraw::All);
}

void TXBrowse::GoToPosition(Position nPosition, std::optional<int> nRow) {
  if (!HasRows()) return;
  const Position nOld = KeyNo();
  const int nOldRow = nRowSel;
  BookMark(std::clamp<Position>(nPosition, 1, nLen));
  if (nRow) nRowSel = *nRow;
  afterVerticalMove(nOld, nOldRow);
  redraw(Redraw::All);
}

int TXBrowse::ScrollRows(int nRows) {
  if (!HasRows()) return 0;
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

void TXBrowse::SelectCell(int nRow, int nCol) {
  cSeek.clear();
  if (pView) pView->focusGrid();
  if (!HasRows() || nRow < 1) return;
  const int nOldRow = nRowSel;
  const int nOldCol = nColSel;
  nRowSel += static_cast<int>(Skip(nRow - nRowSel));
  if (nCol >= 1 && nCol <= DisplayCount()) nColSel = nCol;
  ensureColumnVisible();
  if (nRowSel != nOldRow) {
    DrawLine(nOldRow);
    DrawLine(nRowSel);
    Change(true);
  } else if (nColSel != nOldCol) {
    DrawLine(nRowSel);
    Change(false);
  }
}

void TXBrowse::ensureColumnVisible() {
  const int nOldOffset = nColOffset;
  nColOffset = std::clamp(nColOffset, 1, std::max(1, DisplayCount()));
  if (nColSel < nColOffset) nColOffset = nColSel;
  auto rightEdge = [this] {
    int nRight = lRecordSelector ? nRecSelWidth : 0;
    for (int nPos = nColOffset; nPos <= nColSel; ++nPos)
      nRight += ColAtPos(nPos)->nWidth.value_or(0) + 2;
    return nRight - 2;
  };
  while (nColOffset < nColSel && rightEdge() > ClientWidth())
    ++nColOffset;
  if (nColOffset != nOldOffset) redraw(Redraw::All);
}

void TXBrowse::GoRight() {
  cSeek.clear();
  if (nColSel >= DisplayCount()) return;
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
  if (nColSel == 1 || DisplayCount() == 0) return;
  nColSel = 1;
  ensureColumnVisible();
  DrawLine(nRowSel);
  Change(false);
}

void TXBrowse::GoRightMost() {
  cSeek.clear();
  if (nColSel >= DisplayCount()) return;
  nColSel = DisplayCount();
  ensureColumnVisible();
  DrawLine(nRowSel);
  Change(false);
}

void TXBrowse::MoveColumn(int nFromDisplay, int nToDisplay) {
  if (nFromDisplay < 1 || nFromDisplay > DisplayCount() || nToDisplay < 1 ||
      nToDisplay > DisplayCount() || nFromDisplay == nToDisplay)
    return;
  const int nMoved = aDisplay[static_cast<std::size_t>(nFromDisplay - 1)];
  const int nCurrent = SelectedCol() ? SelectedCol()->nCreationOrder : 0;
  aDisplay.erase(aDisplay.begin() + (nFromDisplay - 1));
  aDisplay.insert(aDisplay.begin() + (nToDisplay - 1), nMoved);
  for (int nPos = 1; nPos <= DisplayCount(); ++nPos)
    if (ColAtPos(nPos)->nCreationOrder == nCurrent) nColSel = nPos;
  redraw(Redraw::All);
}

bool TXBrowse::ToggleColumn(int nColNo) {
  if (nColNo < 1 || nColNo > static_cast<int>(aCols.size())) return false;
  TXBrwColumn* oCol = aCols[static_cast<std::size_t>(nColNo - 1)].get();
  const auto shown = std::find(aDisplay.begin(), aDisplay.end(), nColNo);
  if (shown != aDisplay.end()) {
    if (DisplayCount() == 1) return false;  // the only column shown stays
    aDisplay.erase(shown);
    oCol->lHide = true;
  } else {
    const auto later =
        std::find_if(aDisplay.begin(), aDisplay.end(), [&](int n) { return n > nColNo; });
    aDisplay.insert(later, nColNo);
    oCol->lHide = false;
  }
  nColSel = std::clamp(nColSel, 1, DisplayCount());
  ensureColumnVisible();
  ColStretch();
  redraw(Redraw::All);
  return true;
}

void TXBrowse::SetColumns(const QPoint& global) {
  if (pView && lAllowColHiding) pView->openColumnMenu(global);
}

bool TXBrowse::Delete() {
  if (!aArrayData.isArray() || !HasRows() || nArrayAt < 1) return false;
  auto& rows = aArrayData.items();
  if (static_cast<std::size_t>(nArrayAt) > rows.size()) return false;
  const Value deleted = Var("ADELETED");
  if (deleted.isArray()) deleted.items().push_back(rows[static_cast<std::size_t>(nArrayAt - 1)]);
  rows.erase(rows.begin() + (nArrayAt - 1));
  nArrayAt = std::min<Position>(nArrayAt, static_cast<Position>(rows.size()));
  KeyCount();
  clampRowSel();
  redraw(Redraw::All);
  Change(true);
  return true;
}

}  // namespace ws
