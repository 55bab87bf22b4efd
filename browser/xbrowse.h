#pragma once

#include <functional>
#include <optional>
#include <string>

#include "browser/data_kind.h"
#include "values/value.h"

class QPainter;

namespace ws {

class BrowserDialog;
class TXBrowse;
class TXBrwColumn;

// Hooks of the data browser window.
using BrowseSetUp = std::function<void(TXBrowse& oBrw)>;
using BrowseSelect = std::function<void(TXBrowse& oBrw, TXBrwColumn* oCol)>;
using BrowseOnClose = std::function<bool(TXBrowse& oBrw)>;

// Shows a Value in the data browser: a tool bar over the browse grid, in a
// window titled cTitle (default: the data when it is a string, the class name
// of an object, else "XBROWSE"). A string is shown as data: to browse a file,
// see xbrowseFile. Modal unless lNoModal: then the window stays open and the
// grid is given; a modal window gives nullptr once it has closed, since its
// grid closes with it.
//
// lSortAndSearch makes the array layout's columns sortable and puts a search
// bar over the grid (where a typed search matches, and its text); aColumns is not
// used by the map and array layouts; bSelect adds the Select button (also on
// Enter and double click) and closes the window after it runs; lExcel is
// accepted for the spreadsheet export, which writes one workbook format for
// every spreadsheet program; lEditCells makes every column editable in the
// record editor; bOnClose must give true for the window to close; cRecSel is
// accepted and not drawn; lAutoFit (true for a map) fits the columns to their
// contents.
TXBrowse* XBROWSE(const Value& uData = Value(), std::optional<std::string> cTitle = std::nullopt,
                  bool lSortAndSearch = false, BrowseSetUp bSetUp = {},
                  const Value& aColumns = Value(), BrowseSelect bSelect = {}, bool lExcel = true,
                  std::optional<bool> lEditCells = std::nullopt, BrowseOnClose bOnClose = {},
                  std::optional<std::string> cRecSel = std::nullopt, bool lNoModal = false,
                  std::optional<bool> lAutoFit = std::nullopt);

// Browses a file that the caller chose, titled with its name: JSON decoded by
// the reply rule, other text as a list of lines. A file that cannot be read
// or is binary is not browsed: the notice goes to an alert box and false is
// given back.
bool xbrowseFile(const std::string& cPath, std::optional<std::string> cTitle = std::nullopt);

// The window of a saved reply as xbrowseFile and wsbrowse open it: sorting
// and incremental search in it and in every window opened from it.
void browseSavedReply(const BrowseData& data, const std::string& cTitle);

// Binds the data to the grid by its kind (map or array layout).
void XBRWSETDATASOURCE(TXBrowse& oBrw, const Value& uData, bool lAddCols = true,
                       bool lSortAndSearch = false, const Value& aColumns = Value());

// The window's start hook: fits the grid and the window to the data, places
// the current row, keeps the grid 20 pixels from the right and 40 from the
// bottom from then on, stretches the widest text column and centres the
// window. bOldInit runs first.
void FITSIZES(TXBrowse& oBrw, const std::function<void()>& bOldInit = {});
// Resize and paint hooks: the search bar's text follows the window's width
// (40 pixels short of its right edge) and gets a box one pixel outside it.
// Without a search bar they do nothing.
void RESIZEDLG(BrowserDialog& oDlg);
void PAINTDLG(QPainter& hDC, BrowserDialog& oDlg);

// The expression prompt over the grid and its current column.
void EVALEXPRN(TXBrowse& oBrw);

}  // namespace ws
