/*
 * Reads what a browse window shows into a plain record and builds steps for driveModals() to run
 * on such a window. The helpers find the grid by its object name and reach the browse through it.
 * look() fills the caller's record through stateOf() before it hands the window to a follow-up
 * step, so a test can compare the states once the modal run is over.
 */
#pragma once

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <string>

#include "browser/browser_dialog.h"
#include "grid/grid_geometry.h"
#include "grid/grid_widget.h"
#include "json/json_reader.h"
#include "tests/support/xbrowse_modal_driver.h"

namespace ws::test {

// What a data browser window shows at one moment.
struct WindowState {
  QString cTitle;
  QSize client;
  QRect grid;
  std::vector<std::string> aHeaders;
  std::vector<std::vector<std::string>> aRows;  // the cell texts of every row
  TXBrowse::Position nLen = 0;
  TXBrowse::Position nArrayAt = 0;
  bool lGridFocused = false;
  int nRowHeight = 0;
  int nHeaderHeight = 0;
  QSize frameAllowance;
};

inline GridWidget& gridOf(QWidget& window) {
  // The window must hold a GridWidget named "grid", as the result is dereferenced directly.
  return *window.findChild<GridWidget*>(QStringLiteral("grid"));
}

inline TXBrowse& brwOf(QWidget& window) {
  return gridOf(window).browse();
}

inline WindowState stateOf(QWidget& window) {
  WindowState state;
  GridWidget& grid = gridOf(window);
  TXBrowse& oBrw = grid.browse();
  state.cTitle = window.windowTitle();
  state.client = window.contentsRect().size();
  state.grid = grid.geometry();
  for (int nPos = 1; nPos <= oBrw.displayCount(); ++nPos)
    state.aHeaders.push_back(oBrw.colAtVisual(nPos)->cHeader);
  // Reading rows moves the browse's own position, so it is kept here and put back after the loop;
  // otherwise a later step would act on another row.
  const TXBrowse::Position nSaved = oBrw.BookMark();
  oBrw.goTopData();
  for (TXBrowse::Position n = 0; n < oBrw.nLen; ++n) {
    std::vector<std::string> aCells;
    for (int nPos = 1; nPos <= oBrw.displayCount(); ++nPos) {
      std::string cText = oBrw.colAtVisual(nPos)->StrData();
      // For "ab  " the search gives 1 and the cut starts at 2; an all-blank text gives npos, which
      // wraps to 0 and empties it.
      cText.erase(cText.find_last_not_of(' ') + 1);  // as drawn
      aCells.push_back(cText);
    }
    state.aRows.push_back(aCells);
    // A skip that moves nothing ends the walk, so no row is read twice.
    if (oBrw.Skip(1) == 0) break;
  }
  oBrw.BookMark(nSaved);
  state.nLen = oBrw.nLen;
  state.nArrayAt = oBrw.nArrayAt;
  state.lGridFocused = window.focusWidget() == &grid;
  state.nRowHeight = oBrw.nRowHeight.value_or(0);
  state.nHeaderHeight = oBrw.headerHeight();
  state.frameAllowance = grid.frameAllowance();
  return state;
}

inline QToolButton* buttonOf(QWidget& window, const char* cName) {
  return window.findChild<QToolButton*>(QString::fromLatin1(cName));
}

// A point in the middle of a cell (screen row, display column) of the grid.
inline QPoint cellPoint(QWidget& window, int nRow, int nCol) {
  const GridGeometry geo(brwOf(window));
  const ColumnSpan* span = geo.spanAtVisual(nCol);
  return QPoint(span->nLeft + span->nWidth / 2, geo.rowTop(nRow) + geo.rowHeight() / 2);
}

inline Step doubleClickCell(int nRow, int nCol) {
  // The point is worked out when the step runs, from the layout of that moment.
  return [nRow, nCol](QWidget& window) {
    QTest::mouseDClick(gridOf(window).viewport(), Qt::LeftButton, Qt::NoModifier,
                       cellPoint(window, nRow, nCol));
  };
}

inline Step ctrlKey(Qt::Key nKey) {
  return pressKey(nKey, Qt::ControlModifier);
}

// A step that records the window's state, then acts.
inline Step look(WindowState& state, Step then = pressKey(Qt::Key_Escape)) {
  // The record is held by reference and must outlive the step.
  return [&state, then](QWidget& window) {
    QApplication::processEvents();
    state = stateOf(window);
    if (then) then(window);
  };
}

inline Value json(const char* cText) {
  return readJson(std::string_view(cText));
}

}  // namespace ws::test
