/*
 * Builds the data browser window and wires its grid, tool bar, search bar and hooks together.
 * XBROWSE binds the data first, then adds buttons and hooks, and leaves the final sizes to
 * FITSIZES, which the dialog runs as its start hook. Drilling into a value or browsing an
 * expression's result calls XBROWSE again, so windows nest. The hooks hold a plain pointer to the
 * grid and are meant to run only while its window exists.
 */
#include "browser/xbrowse.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "browser/browser_actions.h"
#include "browser/browser_dialog.h"
#include "browser/browser_fonts.h"
#include "browser/browser_toolbar.h"
#include "browser/data_kind.h"
#include "browser/expression_prompt.h"
#include "browser/search_bar.h"
#include "grid/grid_search.h"
#include "grid/grid_widget.h"
#include "platform/event_guard.h"
#include "platform/modal_loop.h"
#include "platform/window_title.h"
#include "ui/display_text.h"
#include "ui/message_box.h"
#include "values/value_map.h"

namespace ws {

namespace {

// Grid position and margins, in pixels (the dialog template's half-size
// units doubled).
constexpr int kGridTop = 52;
constexpr int kGridLeft = 20;
constexpr int kRightMargin = 20;
constexpr int kBottomMargin = 40;
constexpr int kMinGridWidth = 400;
constexpr int kMarqueeStyle = 5;
constexpr int kLineStyleLightGrey = 4;
constexpr int kStretchWidestText = -2;
constexpr int kAutoFitRows = 100;
// A control character has the number of its letter in the alphabet: E is the 5th letter and X the
// 24th.
constexpr int kCtrlE = 5;
constexpr int kCtrlX = 24;
constexpr const char* kExtKey = "LEXT_KEY";

std::string defaultTitle(const Value& uData) {
  if (uData.isString()) return std::string(uData.str());
  if (uData.isObject()) return uData.objectRef().className();
  return "XBROWSE";
}

GridWidget& widgetOf(TXBrowse& oBrw) {
  // The cast is unchecked, so the grid's view must be a GridWidget; dialogOf likewise relies on
  // the owner window being a BrowserDialog.
  return *static_cast<GridWidget*>(oBrw.view());
}

BrowserDialog* dialogOf(TXBrowse& oBrw) {
  return static_cast<BrowserDialog*>(oBrw.oWnd);
}

// The look of the grid in this window.
void setLook(TXBrowse& oBrw, int nScreenWidth) {
  oBrw.oFont = GridFont{"TAHOMA", -windowFontHeight(nScreenWidth), 400};
  oBrw.nMarqueeStyle = kMarqueeStyle;
  oBrw.bClrRowFocus = [] { return ColorPair{0, rgb(230, 230, 230)}; };
  oBrw.nRowDividerStyle = kLineStyleLightGrey;
  oBrw.nColDividerStyle = kLineStyleLightGrey;
  oBrw.lColDividerComplete = true;
  oBrw.bClrSelFocus = [] { return ColorPair{rgb(255, 255, 255), rgb(0, 0, 128)}; };
  // The flag of expressionTrigger, false while not armed. It is created here so that it exists
  // before the first character is typed.
  oBrw.AddVar(kExtKey, Value::logical(false));
}

// Ctrl+E arms the prompt; Ctrl+X as the very next character opens it. Any
// other character disarms it and goes on to the grid.
int expressionTrigger(TXBrowse& oBrw, int nChar) {
  if (nChar == kCtrlE) {
    oBrw.setVar(kExtKey, Value::logical(true));
    return 0;
  }
  if (oBrw.var(kExtKey).asLogical()) {
    // Cleared before the prompt opens, so the trigger is not left armed while the prompt runs or
    // after it closes. A repeated Ctrl+E keeps it armed, because that case returns earlier.
    oBrw.setVar(kExtKey, Value::logical(false));
    if (nChar == kCtrlX) {
      EVALEXPRN(oBrw);
      return 0;
    }
  }
  return nChar;
}

// Enter in the grid runs the Select action when the window has one.
class EnterFilter : public QObject {
 public:
  EnterFilter(QObject* pParent, std::function<void()> bOnEnter)
      : QObject(pParent), bAction(std::move(bOnEnter)) {}

 protected:
  bool eventFilter(QObject* pWatched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(pWatched, event);
    const int nKey = static_cast<QKeyEvent*>(event)->key();
    // Every other key goes on to the grid. Qt reports the main Enter key as Key_Return and the
    // keypad's as Key_Enter, so both are tested.
    if (nKey != Qt::Key_Return && nKey != Qt::Key_Enter) return false;
    guardEvent(bAction);
    // True ends the handling here, so the grid does not see the Enter that ran the action.
    return true;
  }

 private:
  std::function<void()> bAction;
};

// The arguments of XBROWSE that the buttons and hooks need later. The object is local to XBROWSE
// while a non-modal window outlives that call, so callbacks must copy the fields they use and not
// keep a reference to it.
struct WindowOptions {
  std::string cTitle;
  std::optional<bool> lEditCells;
  BrowseSelect bSelect;
  bool lSortAndSearch = false;  // nested windows open the same way
};

// An action on the grid after which the grid has the focus again.
std::function<void()> onGrid(TXBrowse* pBrw, std::function<void(TXBrowse&)> action) {
  return [pBrw, action = std::move(action)] {
    // The action must leave the grid alive, since the grid is used again right after it.
    action(*pBrw);
    widgetOf(*pBrw).setFocus();
  };
}

std::function<void()> selectAction(TXBrowse* pBrw, const BrowseSelect& bSelect) {
  return [pBrw, bSelect] {
    // The caller's function runs before the dialog is accepted, while the window is still open and
    // the grid can tell the selected column.
    bSelect(*pBrw, pBrw->selectedCol());
    dialogOf(*pBrw)->accept();
  };
}

void addButtons(BrowserToolBar& toolBar, TXBrowse& oBrw, const WindowOptions& options) {
  TXBrowse* pBrw = &oBrw;
  const std::string cTitle = options.cTitle;
  BrowserActions actions;
  actions.bTop = onGrid(pBrw, [](TXBrowse& o) { o.GoTop(); });
  actions.bUp = onGrid(pBrw, [](TXBrowse& o) { o.GoUp(); });
  actions.bDown = onGrid(pBrw, [](TXBrowse& o) { o.GoDown(); });
  actions.bBottom = onGrid(pBrw, [](TXBrowse& o) { o.GoBottom(); });
  actions.bAdd = onGrid(pBrw, [cTitle](TXBrowse& o) { editRecordAction(o, cTitle, true); });
  actions.bEdit = onGrid(pBrw, [cTitle](TXBrowse& o) { editRecordAction(o, cTitle, false); });
  actions.bDelete = onGrid(pBrw, deleteRecordAction);
  actions.bPrint = onGrid(pBrw, [cTitle](TXBrowse& o) { printAction(o, cTitle); });
  actions.bExcel = onGrid(pBrw, [cTitle](TXBrowse& o) { excelAction(o, cTitle); });
  // Stays empty when the caller gave no select function; browserButtons gets the actions in that
  // state.
  if (options.bSelect) actions.bSelect = selectAction(pBrw, options.bSelect);
  for (const ToolButtonInfo& button : browserButtons(actions))
    toolBar.addButton(button);
}

void setHooks(TXBrowse& oBrw, const WindowOptions& options) {
  TXBrowse* pBrw = &oBrw;
  // A nested window is modal over this one; the grid takes the focus back
  // when it closes.
  oBrw.bDrillDown = [pBrw, lEditCells = options.lEditCells,
                     lSortAndSearch = options.lSortAndSearch](const Value& uValue,
                                                              const std::string& cTitle) {
    // The nested window takes over the edit and sort settings only. The caller's set-up, select
    // and close functions are not passed on, so a choice can be made only in the window that was
    // opened with bSelect.
    XBROWSE(uValue, cTitle, lSortAndSearch, {}, Value(), {}, true, lEditCells);
    widgetOf(*pBrw).setFocus();
  };
  oBrw.bEndOfSearch = [](const std::string& cText, const std::string& cCaption) {
    MSGINFO({Value::string(cText), Value::string(cCaption)});
  };
  if (options.bSelect) {
    auto select = selectAction(pBrw, options.bSelect);
    oBrw.bLDblClick = [select](int, int, int) { select(); };
    // installEventFilter takes no ownership; the filter is freed with the grid because the grid is
    // its parent.
    widgetOf(oBrw).installEventFilter(new EnterFilter(&widgetOf(oBrw), select));
  } else {
    // Without a select function a double click edits the record, and only in this case is the
    // Ctrl+E, Ctrl+X trigger connected.
    auto edit = onGrid(
        pBrw, [cTitle = options.cTitle](TXBrowse& o) { editRecordAction(o, cTitle, false); });
    oBrw.bLDblClick = [edit](int, int, int) { edit(); };
    oBrw.bKeyChar = [pBrw](int nChar, int) { return expressionTrigger(*pBrw, nChar); };
  }
}

void makeEditable(TXBrowse& oBrw) {
  // Columns that already have an edit type keep it. The type alone does not open a field: recordOf
  // also asks for a column and grid that are not read-only and for a bEditValue.
  for (const auto& oCol : oBrw.aCols)
    if (oCol->nEditType == 0) oCol->nEditType = 1;
}

// Places the current row so that as many rows as can be shown lie above it,
// and lower when too few follow it to fill the window.
void placeCurrentRow(TXBrowse& oBrw) {
  if (!oBrw.hasRows()) return;
  // At least 1, so that the clamp below never gets an upper bound under its lower one.
  const TXBrowse::Position nRows = std::max(1, oBrw.RowCount());
  const TXBrowse::Position nAt = oBrw.KeyNo();
  // With 10 visible rows and 100 entries, entry 50 goes on row 10 and entry 3 stays on row 3.
  TXBrowse::Position nRow = std::min(nAt, nRows);
  nRow = std::max(nRow, nRows - (oBrw.nLen - nAt));
  oBrw.goToPosition(nAt, static_cast<int>(std::clamp<TXBrowse::Position>(nRow, 1, nRows)));
}

// A window with the search bar finds what is typed in the sorted column, or
// in the selected one when none is sorted; a map's keys and values included.
void enableSearch(TXBrowse& oBrw) {
  oBrw.lSeekSelectedCol = true;
  // A search function that the grid already has is kept.
  if (!oBrw.bSeek)
    oBrw.bSeek = [](TXBrowse& o, const std::string& cText, bool lFromNext) {
      return arraySeek(o, cText, lFromNext);
    };
}

void centreOnScreen(QWidget& window) {
  const QScreen* pScreen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!pScreen) return;
  // The frame includes the title bar and borders, and move() places that outer corner too, so the
  // whole window is centred in the area that task bars leave free.
  QRect frame = window.frameGeometry();
  frame.moveCenter(pScreen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace

void XBRWSETDATASOURCE(TXBrowse& oBrw, const Value& uData, bool lAddCols, bool lSortAndSearch,
                       const Value& aColumns) {
  (void)aColumns;  // the map and array layouts make their own columns
  oBrw.aArrayData = uData;
  oBrw.nDataType = 2;
  // A map is bound without a sort setting, so lSortAndSearch has no effect on this step for maps.
  if (uData.isMap()) {
    oBrw.SetArray(uData, std::nullopt, std::nullopt, lAddCols);
  } else {
    oBrw.SetArray(uData, lSortAndSearch, std::nullopt, lAddCols);
  }
}

TXBrowse* XBROWSE(const Value& uData, std::optional<std::string> cTitle, bool lSortAndSearch,
                  BrowseSetUp bSetUp, const Value& aColumns, BrowseSelect bSelect, bool lExcel,
                  std::optional<bool> lEditCells, BrowseOnClose bOnClose,
                  std::optional<std::string> cRecSel, bool lNoModal, std::optional<bool> lAutoFit) {
  (void)lExcel;   // one workbook format serves every spreadsheet program
  (void)cRecSel;  // the marker column draws no row numbers
  const BrowseData data = browseDataOf(uData);
  // An explicit false does not stop the fit when the kind of data asks for it.
  const bool lFit = lAutoFit.value_or(false) || data.lAutoFit;
  WindowOptions options{cTitle.value_or(defaultTitle(uData)), lEditCells, std::move(bSelect),
                        lSortAndSearch};

  const QSize screen = screenSize();
  // With a modal window open the new one becomes its child and lies over it; otherwise it has no
  // parent.
  auto* pDlg = new BrowserDialog(QApplication::activeModalWidget());
  // A modal dialog is freed when this function returns, also by an exception. A non-modal one
  // deletes itself on closing, and the grid pointer given to the caller must not be used after
  // that.
  std::unique_ptr<BrowserDialog> ownedDlg(lNoModal ? nullptr : pDlg);
  if (lNoModal) pDlg->setAttribute(Qt::WA_DeleteOnClose);
  setLiteralWindowTitle(*pDlg, qtDisplayText(options.cTitle));
  pDlg->setFont(browserWindowFont(screen.width()));
  pDlg->resize(3 * screen.width() / 4, screen.height() / 2);

  auto* pToolBar = new BrowserToolBar(browserButtonFont(screen.width()), pDlg);
  pToolBar->setGeometry(0, 0, pDlg->width(), BrowserToolBar::kButtonHeight);

  TXBrowse& oBrw = *TXBrowse::New(pDlg);
  GridWidget& grid = widgetOf(oBrw);
  grid.setObjectName(QStringLiteral("grid"));
  grid.setBorder(false);
  // The search bar takes the grid's place and pushes it down; the grid's
  // bottom moves up by as much.
  const int nShift = lSortAndSearch ? SearchBar::kGridShift : 0;
  // On a 1920 by 1080 screen without the search bar the window is 1440 by 540 and the grid 1400 by
  // 448, which leaves 20 pixels at each side and 40 below.
  grid.setGeometry(kGridLeft, kGridTop + nShift, 3 * screen.width() / 4 - 40,
                   screen.height() / 2 - 92 - 2 * nShift);
  setLook(oBrw, screen.width());

  XBRWSETDATASOURCE(oBrw, data.uData, true, lSortAndSearch, aColumns);
  if (lSortAndSearch) enableSearch(oBrw);
  if (lEditCells.value_or(false)) makeEditable(oBrw);
  oBrw.lAutoSort = true;
  // Comes after the binding, which makes the columns to be fitted.
  if (lFit) oBrw.AutoFit(std::nullopt, kAutoFitRows);

  addButtons(*pToolBar, oBrw, options);
  setHooks(oBrw, options);
  // Runs after the default look, hooks and search are in place, so the caller can replace any of
  // these grid settings.
  if (bSetUp) bSetUp(oBrw);
  if (lSortAndSearch) new SearchBar(*pDlg, oBrw, kGridLeft, kGridTop);

  pDlg->bOnResize = [pDlg, pToolBar] {
    pToolBar->resize(pDlg->width(), pToolBar->height());
    RESIZEDLG(*pDlg);
  };
  pDlg->bOnPaint = [pDlg](QPainter& painter) { PAINTDLG(painter, *pDlg); };
  pDlg->bOnInit = [&oBrw] { FITSIZES(oBrw); };
  TXBrowse* pBrw = &oBrw;
  // Without a close function the dialog gets no bValid hook from here.
  if (bOnClose) pDlg->bValid = [pBrw, bOnClose] { return bOnClose(*pBrw); };

  if (lNoModal) {
    pDlg->show();
    return &oBrw;
  }
  runModal(*pDlg);
  return nullptr;
}

bool xbrowseFile(const std::string& cPath, std::optional<std::string> cTitle) {
  const FileBrowse file = browseFileData(cPath);
  if (!file.lShown) {
    MSGALERT({Value::string(file.cNotice)});
    return false;
  }
  // The title is the last part of the path, so "data/reply.json" gives "reply.json". The window is
  // modal, so true is returned only after it has closed.
  browseSavedReply(file.data, cTitle.value_or(std::filesystem::path(cPath).filename().string()));
  return true;
}

void browseSavedReply(const BrowseData& data, const std::string& cTitle) {
  // The fit flag is handed over explicitly because only the value itself goes to XBROWSE, which
  // works out the kind of data anew.
  XBROWSE(data.uData, cTitle, true, {}, Value(), {}, true, std::nullopt, {}, std::nullopt, false,
          data.lAutoFit);
}

void FITSIZES(TXBrowse& oBrw, const std::function<void()>& bOldInit) {
  GridWidget& grid = widgetOf(oBrw);
  QWidget& dialog = *grid.parentWidget();
  if (!oBrw.lAdjusted) oBrw.Adjust();
  // Measured before bOldInit and the fit, so that the window follows every change either makes to
  // the grid's size.
  const QSize before = grid.size();
  if (bOldInit) bOldInit();
  oBrw.BrwFitSize(true);
  if (grid.width() < kMinGridWidth)
    oBrw.view()->placeGrid(grid.y(), grid.x(), kMinGridWidth, grid.height());
  // The window changes by as much as the grid did: if the grid goes from 1400 by 448 to 600 by
  // 300, a window of 1440 by 540 becomes 640 by 392.
  dialog.resize(dialog.size() + (grid.size() - before));
  // Needs the fitted height, because it counts the visible rows.
  placeCurrentRow(oBrw);
  // The margins follow the resize above, which was worked out from the grid's own size; from here
  // on the grid follows the window.
  oBrw.nRightMargin = kRightMargin;
  oBrw.nBottomMargin = kBottomMargin;
  oBrw.nStretchCol = kStretchWidestText;
  oBrw.ColStretch();
  // Centring needs the final size, so it comes after all resizing.
  centreOnScreen(dialog);
  grid.setFocus();
}

void RESIZEDLG(BrowserDialog& oDlg) {
  for (QLabel* pText : oDlg.findChildren<QLabel*>(QStringLiteral("seekText")))
    pText->resize(std::max(0, oDlg.width() - 40 - pText->x()), pText->height());
}

void PAINTDLG(QPainter& hDC, BrowserDialog& oDlg) {
  for (const QLabel* pText : oDlg.findChildren<QLabel*>(QStringLiteral("seekText"))) {
    hDC.setPen(QPen(oDlg.palette().color(QPalette::WindowText), 1));
    hDC.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom lines just past the rectangle. A label covering
    // 100 to 299 across therefore gets lines at 99 and 300, and moving only the top left corner is
    // enough.
    hDC.drawRect(pText->geometry().adjusted(-1, -1, 0, 0));
  }
}

void EVALEXPRN(TXBrowse& oBrw) {
  ExpressionPromptHost host;
  host.pOwner = dialogOf(oBrw);
  TXBrowse* pBrw = &oBrw;
  // The values are collected when the prompt asks for them, not when it opens.
  host.bScriptValues = [pBrw] { return scriptValuesOf(*pBrw); };
  host.bBrowse = [](const Value& uResult, const std::string& cText) {
    // A result opens in a modal window without search bar or cell editing, titled with the text
    // the prompt hands over.
    XBROWSE(uResult, cText, false, {}, Value(), {}, true, false, {}, std::nullopt, false, false);
  };
  runExpressionPrompt(host);
  widgetOf(oBrw).setFocus();
}

}  // namespace ws
