/*
 * Turns the bound data of one grid column into cell values, texts and widths, and handles sorting
 * by it. A cell's value comes through bEditValue, and its text through bStrData, which falls back
 * on a default built from that value. Adjust must run before drawing, as it fills in the type,
 * alignments, drawing flags and width still open. Fonts, line counts and the array to sort belong
 * to the owning grid, so oBrw must stay valid. Source calls run protected, so a failing one yields
 * a blank value or an empty text.
 */
#include "grid/txbrwcolumn.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

#include "grid/grid_formula.h"
#include "grid/grid_protected.h"
#include "grid/grid_sort.h"
#include "grid/txbrowse.h"
#include "grid/value_transform.h"

namespace ws {

namespace {

constexpr int kMinHeaderWidth = 16;
constexpr int kCellPadding = 6;
constexpr int kSortMarkerWidth = 10;

bool isNumericType(const std::string& cType) {
  return cType == "N" || cType == "+" || cType == "," || cType == "I" || cType == ":";
}

// Counts bytes, not drawn width. A CR LF pair yields an extra empty line, which cannot affect the
// maximum: "ab\r\nabcd" gives 4.
std::size_t longestLine(std::string_view cText) {
  std::size_t nLongest = 0;
  std::size_t from = 0;
  while (from <= cText.size()) {
    std::size_t end = cText.find_first_of("\r\n", from);
    if (end == std::string_view::npos) end = cText.size();
    nLongest = std::max(nLongest, end - from);
    from = end + 1;
  }
  return nLongest;
}

int drawFlags(int nAlign, int nLines) {
  const int horizontal = nAlign == AlignRight    ? Qt::AlignRight
                         : nAlign == AlignCenter ? Qt::AlignHCenter
                                                 : Qt::AlignLeft;
  // One-line cells are centred vertically without wrapping; taller ones wrap and start at the top.
  return horizontal | (nLines == 1 ? (Qt::TextSingleLine | Qt::AlignVCenter)
                                   : (Qt::TextWordWrap | Qt::AlignTop));
}

}  // namespace

ws::Value TXBrwColumn::Value() const {
  ws::Value uValue;
  if (!bEditValue || !runProtected([&] { uValue = bEditValue(nullptr); })) return blankValue();
  return uValue;
}

ws::Value TXBrwColumn::blankValue() const {
  if (cDataType == "N") return ws::Value::floating(0, nDataDec.value_or(0));
  if (cDataType == "D") return ws::Value::date(0);
  if (cDataType == "T") return ws::Value::timestamp(0, 0);
  if (cDataType == "L") return ws::Value::logical(false);
  // Other types get a text of nDataLen blanks, at least one.
  return ws::Value::string(
      std::string(static_cast<std::size_t>(std::max(1, nDataLen.value_or(0))), ' '));
}

std::string TXBrwColumn::defaultText() const {
  const ws::Value uValue = Value();
  const std::optional<bool> lZeros = lDisplayZeros;
  if (lFormulaCells && uValue.isString() && isFormulaText(uValue.str()))
    return formulaCellText(*oBrw, uValue.str());
  return VALUETRANSFORM(uValue, cEditPicture, "A", lZeros);
}

std::string TXBrwColumn::StrData() const {
  if (!bStrData) return defaultText();
  std::string text;
  if (!runProtected([&] { text = bStrData(); })) return {};
  return text;
}

int TXBrwColumn::headerWidth() const {
  int nWidest = std::max(widestLineWidth(oBrw->oFont, cHeader), kMinHeaderWidth);
  // Room for the sort marker is reserved even while unsorted, so sorting does not crowd the
  // header: 30 becomes 45.
  if (isSortable() && oBrw->lAutoSort) nWidest += kSortMarkerWidth + 5;
  return nWidest;
}

int TXBrwColumn::numberWidth() const {
  return oWidestNumber ? gridNumberWidth(oBrw->oFont, *oWidestNumber) : 0;
}

// Guesses from the declared length where there is one, else from the current entry's longest line.
// Short texts are measured with the wide W, longer ones with B, and the caps of 50 and 100 keep
// long fields from taking over the grid.
int TXBrwColumn::dataWidthEstimate() const {
  const GridFont& font = oBrw->oFont;
  auto letters = [&](int nCount) {
    return gridTextWidth(font,
                         std::string(static_cast<std::size_t>(nCount), nCount <= 4 ? 'W' : 'B'));
  };
  if (cDataType == "C" && nDataLen) return letters(std::min(50, *nDataLen));
  if (isNumericType(cDataType) && nDataLen) {
    // The decimals come on top of the length: 8 with 2 decimals measures "99999999.99".
    std::string digits(static_cast<std::size_t>(std::max(1, *nDataLen)), '9');
    if (nDataDec.value_or(0) > 0)
      digits += "." + std::string(static_cast<std::size_t>(*nDataDec), '9');
    return gridTextWidth(font, digits);
  }
  const int m = std::max(nDataLen.value_or(0), static_cast<int>(longestLine(StrData())));
  return letters(std::min(100, m));
}

void TXBrwColumn::Adjust() {
  // The type is settled first because the default alignments depend on it; those already set are
  // kept.
  if (cDataType.empty() || cDataType == "U") cDataType = std::string(1, Value().typeLetter());
  if (cDataType == "P") cDataType = "N";
  if (cDataType == "D" || cDataType == "T") {
    nDataStrAlign = nDataStrAlign.value_or(AlignRight);
    nHeadStrAlign = nHeadStrAlign.value_or(AlignRight);
  } else if (isNumericType(cDataType)) {
    nDataStrAlign = nDataStrAlign.value_or(AlignRight);
    nHeadStrAlign = nHeadStrAlign.value_or(AlignRight);
    nFootStrAlign = nFootStrAlign.value_or(AlignRight);
  }
  nDataStrAlign = nDataStrAlign.value_or(AlignLeft);
  nHeadStrAlign = nHeadStrAlign.value_or(AlignLeft);
  nFootStrAlign = nFootStrAlign.value_or(AlignLeft);
  // The callable holds this object's address, so the column must not be copied or moved from here
  // on.
  if (!bStrData) bStrData = [this] { return defaultText(); };
  // Only a missing or negative width is worked out; 0 counts as set.
  if (!nWidth || *nWidth < 0) {
    const int nFooter = oBrw->lFooter ? gridTextWidth(oBrw->oFont, cFooter) : 0;
    nWidth = std::max({headerWidth(), nFooter, dataWidthEstimate(), numberWidth()}) + kCellPadding;
  }
  nDataStyle = drawFlags(*nDataStrAlign, oBrw->nDataLines);
  nHeadStyle = drawFlags(*nHeadStrAlign, oBrw->nHeaderLines);
}

bool TXBrwColumn::SetOrder() {
  if (!isSortable() || !oBrw->lAutoSort || !oBrw->aArrayData.isArray()) return false;
  // Only a column now in ascending order turns descending; an unsorted or descending one becomes
  // ascending.
  const bool lDescending = cOrder == "A";
  sortRows(*oBrw, *this, lDescending);
  // One column at a time carries a sort state, so all are cleared before this one is set.
  for (const auto& other : oBrw->aCols)
    other->cOrder.clear();
  cOrder = lDescending ? "D" : "A";
  return true;
}

}  // namespace ws
