/*
 * Sets up the grid model's defaults, binds its data, keeps its columns and measures text for
 * layout. SetArray hands the value to the map or array binder and then asks for a redraw, which
 * goes nowhere while no view is set. Columns are stored once in aCols and shown through aDisplay,
 * and lookups by visual position go through both. The measuring functions share one cached set of
 * font metrics and so belong to the GUI thread.
 */
#include "grid/txbrowse.h"

#include <QFontMetrics>
#include <algorithm>

#include "grid/grid_binding.h"
#include "grid/grid_widget.h"
#include "ui/display_text.h"
#include "values/bounded_text.h"

namespace ws {

namespace {

constexpr Rgb kWhite = rgb(255, 255, 255);

Gradient headerGradient(bool lPressed) {
  if (lPressed)
    return {{1.0 / 3, rgb(255, 253, 222), rgb(255, 231, 151)},
            {2.0 / 3, rgb(255, 215, 84), rgb(255, 233, 162)}};
  return {{1.0 / 3, rgb(219, 230, 244), rgb(207, 221, 239)},
          {2.0 / 3, rgb(201, 217, 237), rgb(231, 242, 255)}};
}

}  // namespace

TXBrowse::TXBrowse() {
  // The colours are callables, so system colours are looked up each time one is asked for rather
  // than fixed at creation.
  bClrStd = [] { return ColorPair{0, systemColor(5)}; };
  bClrSel = [] { return ColorPair{systemColor(19), systemColor(3)}; };
  bClrSelFocus = [] { return ColorPair{kWhite, systemColor(29)}; };
  bClrHeader = [] {
    return HeaderColors{systemColor(18), rgb(231, 242, 255), rgb(125, 165, 224),
                        rgb(203, 225, 252)};
  };
  bClrGrad = headerGradient;
  // An empty function would throw when called; this one does nothing.
  bOnSkip = [] {};
  hVars.mapRef().setCaseInsensitive(true);
}

TXBrowse::~TXBrowse() = default;

// The result belongs to the new widget and must not be deleted by the caller.
TXBrowse* TXBrowse::New(QWidget* oWnd) {
  auto* widget = new GridWidget(oWnd);
  return &widget->browse();
}

TXBrowse* TXBrowse::SetArray(const ws::Value& aData, std::optional<bool> lAutoOrder,
                             std::optional<int> nColOrder, bool uCols,
                             std::function<void()> bNewOnSkip) {
  (void)nColOrder;
  // Tested before anything changes, so a nil value leaves the earlier binding and hook in place.
  if (aData.isNil()) return nullptr;
  if (bNewOnSkip) bOnSkip = std::move(bNewOnSkip);
  // The argument wins over the grid's own lAutoSort; it matters for arrays only, as bindMap does
  // not take it.
  const bool lSortable = lAutoOrder.value_or(lAutoSort);
  nDataType = 2;
  if (aData.isMap())
    bindMap(*this, aData, uCols);
  else
    bindArray(*this, aData, lSortable, uCols);
  redraw(Redraw::All);
  return this;
}

TXBrwColumn* TXBrowse::AddCol() {
  aCols.push_back(std::make_unique<TXBrwColumn>(this));
  TXBrwColumn* oCol = aCols.back().get();
  // The number is the size after the push, so column n sits at aCols[n - 1]. colAtVisual depends
  // on that, so aCols must not be reordered; moving and hiding belong to aDisplay. The pointer
  // returned stays valid as the vector grows, since the vector holds owning pointers.
  oCol->nCreationOrder = static_cast<int>(aCols.size());
  aDisplay.push_back(oCol->nCreationOrder);
  return oCol;
}

void TXBrowse::AddVar(std::string_view cName, ws::Value uValue) {
  hVars.mapRef().assign(cName, std::move(uValue));
}

ws::Value TXBrowse::var(std::string_view cName) const {
  const ws::Value* found = hVars.mapRef().find(cName);
  // A stored nil and a missing name look the same to the caller.
  return found ? *found : ws::Value();
}

void TXBrowse::setVar(std::string_view cName, ws::Value uValue) {
  hVars.mapRef().assign(cName, std::move(uValue));
}

TXBrwColumn* TXBrowse::colAtVisual(int nVisualCol) const {
  // With aDisplay holding 3 and 1, position 1 gives aCols[2], position 2 gives aCols[0], and 0 or
  // 3 gives nullptr. selectedCol relies on this when there are no columns.
  if (nVisualCol < 1 || nVisualCol > displayCount()) return nullptr;
  return aCols[static_cast<std::size_t>(aDisplay[static_cast<std::size_t>(nVisualCol - 1)] - 1)]
      .get();
}

void TXBrowse::redraw(Redraw eWhat) const {
  if (pView && eWhat != Redraw::Nothing) pView->redraw(eWhat);
}

void TXBrowse::Refresh() {
  redraw(Redraw::All);
}

void TXBrowse::Change(bool lRow) {
  if (bChange) bChange(*this, lRow);
}

namespace {

GridClass& registeredGridClass() {
  // Created on first use, so a class can be registered even while other static objects are being
  // set up.
  static GridClass fnNew;
  return fnNew;
}

}  // namespace

GridClass TXBROWS() {
  // Registering an empty function brings the standard grid back.
  if (registeredGridClass()) return registeredGridClass();
  return [](QWidget* oWnd) { return TXBrowse::New(oWnd); };
}

void registerGridClass(GridClass fnNew) {
  registeredGridClass() = std::move(fnNew);
}

namespace {

// Measuring makes many calls with the one grid font; building metrics is the
// costly part, so the last font's metrics are kept (one GUI thread).
const QFontMetrics& metricsFor(const GridFont& oFont) {
  // Never destroyed: font data must not outlive the application object.
  static GridFont oLast;
  // Built from the same default font as oLast, so the pair agrees before the first comparison.
  static QFontMetrics* pMetrics = new QFontMetrics(toQFont(oLast));
  if (!(oFont == oLast)) {
    oLast = oFont;
    *pMetrics = QFontMetrics(toQFont(oFont));
  }
  // The object is reused for the next font, so a caller must finish with the reference before
  // measuring in another one.
  return *pMetrics;
}

}  // namespace

int gridTextWidth(const GridFont& oFont, std::string_view cText) {
  // A text past the cell budget is measured as a cell shows it.
  if (cText.size() <= kCellTextBudget)
    return metricsFor(oFont).horizontalAdvance(qtDisplayText(cText));
  return metricsFor(oFont).horizontalAdvance(qtDisplayText(boundedCopy(cText)));
}

int gridNumberWidth(const GridFont& oFont, const NumberShape& shape) {
  const QFontMetrics& metrics = metricsFor(oFont);
  int nWidestDigit = 0;
  for (char c = '0'; c <= '9'; ++c)
    nWidestDigit = std::max(nWidestDigit, metrics.horizontalAdvance(QChar(c)));
  // For 5 digits with sign and point, where the widest digit takes 7 pixels, the minus 4 and the
  // point 3, this gives 35 + 4 + 3 = 42.
  return shape.nDigits * nWidestDigit + (shape.lSign ? metrics.horizontalAdvance(QChar('-')) : 0) +
         (shape.lPoint ? metrics.horizontalAdvance(QChar('.')) : 0);
}

int gridFontHeight(const GridFont& oFont) {
  return metricsFor(oFont).height();
}

int widestLineWidth(const GridFont& oFont, std::string_view cText) {
  int nWidest = 0;
  std::size_t from = 0;
  // When the last line has no line end, end is the text size and from becomes one more, which
  // stops the loop.
  while (from <= cText.size()) {
    std::size_t end = cText.find_first_of("\r\n", from);
    if (end == std::string_view::npos) end = cText.size();
    // CR LF leaves an empty piece between its two characters; skipping it saves a measurement. An
    // empty text gives 0.
    if (end > from)
      nWidest = std::max(nWidest, gridTextWidth(oFont, cText.substr(from, end - from)));
    from = end + 1;
  }
  return nWidest;
}

}  // namespace ws
