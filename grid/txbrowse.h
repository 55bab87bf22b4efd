#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/grid_look.h"
#include "grid/grid_view.h"
#include "grid/txbrwcolumn.h"
#include "values/value.h"
#include "values/value_map.h"

namespace ws {

class GridWidget;

// The browse grid's model: the bound data and the navigation over it, the
// columns, the look settings, the layout work (Adjust, AutoFit, BrwFitSize,
// ColStretch) and the movements. Drawing and input live in the painter and
// the widget, which reach the model through these members.
//
// A column number is one of two kinds, and parameters say which: a visual
// position (nVisualCol) counts the displayed columns from the left, as
// aDisplay lists them; a creation order (nCreationOrder, what aDisplay holds)
// counts aCols, whatever is hidden or moved. Both start at 1.
class TXBrowse {
 public:
  using Position = std::int64_t;

  TXBrowse();
  ~TXBrowse();
  TXBrowse(const TXBrowse&) = delete;
  TXBrowse& operator=(const TXBrowse&) = delete;

  // A grid inside the window oWnd: creates its widget, which owns the grid
  // and goes with its parent.
  static TXBrowse* New(QWidget* oWnd);

  // Binds a map or an array; nil binds nothing and gives nullptr.
  TXBrowse* SetArray(const ws::Value& aData, std::optional<bool> lAutoOrder = std::nullopt,
                     std::optional<int> nColOrder = std::nullopt, bool uCols = true,
                     std::function<void()> bOnSkip = {});
  TXBrwColumn* AddCol();

  void AddVar(std::string_view cName, ws::Value uValue);
  // The extra value of that name (case-insensitive); nil when missing.
  ws::Value var(std::string_view cName) const;
  void setVar(std::string_view cName, ws::Value uValue);

  // Navigation through the bound callables, each in a protected section.
  Position KeyCount();
  Position Skip(Position nRows = 1);
  Position BookMark();
  Position BookMark(Position nPosition);
  Position KeyNo();
  void goTopData();
  void goBottomData();
  bool eof();

  // Layout.
  void Adjust();
  // aCreationOrders: the columns to fit; all without a width when not given.
  void AutoFit(std::optional<std::vector<int>> aCreationOrders = std::nullopt, int nRows = 100,
               bool lNoHeaderFooter = false, std::optional<int> nMaxWidth = std::nullopt);
  std::pair<int, int> BrwFitSize(bool lResize = false, std::optional<int> nRows = std::nullopt);
  // nCol is a creation order; nStretchCol when not given.
  void ColStretch(std::optional<int> nCol = std::nullopt);
  int RowCount() const;  // whole rows that fit in the client area
  int headerHeight() const { return lHeader ? nHeaderHeight.value_or(0) : 0; }
  int footerHeight() const { return lFooter ? nFooterHeight.value_or(0) : 0; }
  int dataHeight() const;  // font height of data text
  int headerTextHeight() const;
  int totalColumnWidth() const;
  int clientWidth() const;
  int clientHeight() const;

  // Movement (each cancels the search text first).
  void GoUp(int nRows = 1);
  void GoDown(int nRows = 1);
  void PageUp();
  void PageDown();
  void GoTop();
  void GoBottom();
  void GoLeft();
  void GoRight();
  void GoLeftMost();
  void GoRightMost();
  // Makes screen row nRow and the column at nVisualCol current (a click).
  void selectCell(int nRow, int nVisualCol);
  // Moves the rows shown by nRows (>0: later entries) keeping the current
  // entry when it stays on screen; gives the rows moved.
  int scrollRows(int nRows);
  // Puts the entry at nPosition on screen row nRow.
  void goToPosition(Position nPosition, std::optional<int> nRow = std::nullopt);
  void Change(bool lRow);
  void Refresh();

  // Other operations of the keys and the mouse.
  void Copy();
  std::string copyText();
  void FontSize(int nDelta);
  bool Seek(const std::string& cText, bool lFromNext = false);
  bool seekAgain();
  void seekBackspace();
  void seekChar(std::string_view cTyped);  // one typed character, UTF-8
  bool deleteRow();
  void moveColumn(int nFromVisual, int nToVisual);
  // A width the user gave: it stays, and the spare width is handed out anew.
  void setColumnWidth(TXBrwColumn& oCol, int nNewWidth);
  // Hides or shows a column; the only column shown stays.
  bool toggleColumn(int nCreationOrder);
  // The show/hide menu of the columns, at a screen point.
  void SetColumns(const QPoint& global);
  // The grid's window, once it has one.
  QWidget* widget() const { return pView ? pView->gridWidget() : nullptr; }

  // The column at a visual position, and the current one.
  TXBrwColumn* colAtVisual(int nVisualCol) const;
  TXBrwColumn* selectedCol() const { return colAtVisual(nColSel); }
  int displayCount() const { return static_cast<int>(aDisplay.size()); }
  bool hasRows() const { return !lClosed && nLen > 0; }
  bool hasFocus() const { return pView && pView->gridHasFocus(); }
  GridView* view() const { return pView; }
  void setView(GridView* pNewView) { pView = pNewView; }
  ws::Value& dataRef() { return aArrayData; }
  // Redraw requests go to the window when there is one.
  void redraw(Redraw eWhat) const;
  void DrawLine(int nRow) const;
  // Row height from the font, the data lines and the row line style.
  int standardRowHeight() const;

  // --- Members. Prefixes: c text, n number, l logical, a array, h map,
  // o object, b callable, u any.
  // Window (the toolkit control).
  int nTop = 0;
  int nLeft = 0;
  int nWidth = 0;
  int nHeight = 0;
  QWidget* oWnd = nullptr;
  GridFont oFont;  // data and header text
  int nStyle = 0;
  std::string cCaption;
  std::string cAlias;

  // Data and navigation.
  ws::Value aArrayData;
  int nDataType = 0;
  Position nArrayAt = 0;
  Position nLen = 0;
  int nRowSel = 1;
  int nColSel = 1;
  int nColOffset = 1;  // visual position of the leftmost column shown
  std::vector<std::unique_ptr<TXBrwColumn>> aCols;
  std::vector<int> aDisplay;  // creation orders, in visual order
  std::function<Position()> bKeyCount;
  std::function<void()> bGoTop;
  std::function<void()> bGoBottom;
  std::function<Position(Position)> bSkip;
  std::function<bool()> bBof;
  std::function<bool()> bEof;
  std::function<Position(std::optional<Position>)> bBookMark;
  std::function<Position(std::optional<Position>)> bKeyNo;

  // Look.
  bool lAutoSort = false;
  bool lHeader = true;
  bool lFooter = false;
  bool lRecordSelector = true;
  int nRecSelWidth = 25;
  int nHeaderLines = 1;
  int nDataLines = 1;
  std::optional<int> nHeaderHeight;
  std::optional<int> nRowHeight;
  std::optional<int> nFooterHeight;
  int nMarqueeStyle = 2;
  int nRowDividerStyle = 0;
  int nColDividerStyle = 0;
  bool lColDividerComplete = false;
  bool lRowDividerComplete = false;
  Rgb nColorPen = 0;
  Rgb nRecSelColor = rgb(231, 242, 255);
  std::function<ColorPair()> bClrStd;
  std::function<ColorPair()> bClrSel;
  std::function<ColorPair()> bClrSelFocus;
  std::function<ColorPair()> bClrRowFocus;
  std::function<HeaderColors()> bClrHeader;
  std::function<Gradient(bool lPressed)> bClrGrad;
  std::optional<int> nStretchCol;
  std::optional<int> nRightMargin;
  std::optional<int> nBottomMargin;

  // Switches.
  bool lFastEdit = false;
  bool lReadOnly = false;
  bool lEnterKey2Edit = true;
  bool lAllowCopy = true;
  bool lAllowColSwapping = true;
  bool lAllowColHiding = true;
  bool lAllowRowSizing = true;
  bool lVThumbTrack = false;
  // Class-wide switch for drag and flick scrolling; each grid starts with it.
  inline static bool lKinetic = true;
  bool lKineticBrw = lKinetic;
  bool lExcelCellWise = false;
  bool lSeekWild = false;
  // With no sorted column, typing searches the selected column (the
  // viewer's windows; the program's own search only a sorted one).
  bool lSeekSelectedCol = false;
  int nStopRatio = 4;
  int nMaxRowToAdvance = 40;
  int nMinVelocity = 50;

  // Search and hooks. bKeyDown gives true when it consumed the key; bKeyChar
  // gives 0 to consume the character.
  std::string cSeek;
  std::string cLastSeek;
  std::function<bool(TXBrowse&, const std::string& cText, bool lFromNext)> bSeek;
  std::function<bool(int nKey, int nFlags)> bKeyDown;
  std::function<int(int nKey, int nFlags)> bKeyChar;
  std::function<void(int nRow, int nVisualCol, int nFlags)> bLDblClick;
  std::function<void(TXBrowse&, bool lRow)> bChange;
  std::function<void()> bOnSkip;
  // Opens a browser on a nested value; the data browser window sets it.
  std::function<void(const ws::Value& uValue, const std::string& cTitle)> bDrillDown;
  // Tells that a repeated search found nothing more (text, caption); when
  // left empty the information message box tells it.
  std::function<void(const std::string& cText, const std::string& cCaption)> bEndOfSearch;

  // State.
  bool lCreated = false;
  bool lAdjusted = false;
  bool lClosed = false;

 private:
  void endOfSearch(const std::string& cText);
  template <class Body, class Fallback>
  auto navigate(Body body, Fallback fallback) -> decltype(body());
  // A jump of the current row (Home, End, a page), planned from the current
  // entry before anything moves, then applied once: the entry to make
  // current and the screen row to show it on.
  enum class RowJump { Top, Bottom, PageUp, PageDown };
  struct RowTarget {
    Position nPosition;
    int nRow;
  };
  std::optional<RowTarget> planJump(RowJump eJump, Position nKeyNo) const;
  void jump(RowJump eJump);
  void applyJump(const RowTarget& target, Position nOldPos);
  void clampRowSel();
  void ensureColumnVisible();

  GridView* pView = nullptr;
  ws::Value hVars = ws::Value::map();  // the browse's own variables, case-insensitive
  std::vector<std::function<void()>> aAfterAdjust;
  std::optional<int> nStretchedCol;  // creation order of the last stretched column
  int nWidthBeforeStretch = 0;
};

// Makes the grid the data browser window creates: TXBrowse::New unless
// another grid class derived from TXBrowse was registered in its place.
using GridClass = std::function<TXBrowse*(QWidget* oWnd)>;
GridClass TXBROWS();
void registerGridClass(GridClass fnNew);

// Whole-number pixel text width of a byte string in a grid font (decoded
// for display as the painter decodes it).
int gridTextWidth(const GridFont& oFont, std::string_view cText);
int gridFontHeight(const GridFont& oFont);
// Pixel width that any number of this shape needs in the font: every digit
// counted as the font's widest one.
int gridNumberWidth(const GridFont& oFont, const NumberShape& shape);
// Width of the widest line of a text whose lines end in CR and/or LF.
int widestLineWidth(const GridFont& oFont, std::string_view cText);

}  // namespace ws
