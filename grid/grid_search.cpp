#include "grid/grid_search.h"

#include <algorithm>

#include "grid/row_reader.h"
#include "grid/txbrowse.h"
#include "ui/display_text.h"
#include "values/text_encoding.h"
#include "values/value_text.h"

namespace ws {

namespace {

// Texts are compared as the grid shows them, character by character, so that
// a typed "ñ" finds the "ñ" of a row whatever bytes either holds.
QString searchedText(std::string_view cBytes, bool lCaseSensitive) {
  QString cText = qtDisplayText(cBytes);
  return lCaseSensitive ? cText : cText.toUpper();
}

const TXBrwColumn* searchedColumn(const TXBrowse& oBrw) {
  for (const auto& oCol : oBrw.aCols)
    if (!oCol->cOrder.empty() && oCol->cSortOrder.isNumber()) return oCol.get();
  return oBrw.lSeekSelectedCol ? oBrw.selectedCol() : nullptr;
}

TXBrowse::Position entryCount(const Value& uData) {
  if (uData.isArray()) return static_cast<TXBrowse::Position>(uData.items().size());
  if (uData.isMap()) return static_cast<TXBrowse::Position>(uData.mapRef().size());
  return 0;
}

}  // namespace

bool arraySeek(TXBrowse& oBrw, const std::string& cText, bool lFromNext) {
  const TXBrwColumn* oCol = searchedColumn(oBrw);
  const TXBrowse::Position nCount = entryCount(oBrw.aArrayData);
  if (!oCol || nCount == 0 || cText.empty()) return false;
  const QString wanted = searchedText(cText, oCol->lCaseSensitive);
  const TXBrowse::Position nFirst =
      lFromNext ? std::max<TXBrowse::Position>(0, oBrw.nArrayAt) + 1 : 1;
  std::optional<TXBrowse::Position> nFound;
  {
    RowReader reader(oBrw);
    for (TXBrowse::Position nAt = nFirst; nAt <= nCount && !nFound; ++nAt) {
      if (!reader.moveTo(nAt)) break;
      // A cell is searched in the text it shows.
      const QString text = searchedText(boundedPlainText(oCol->Value()), oCol->lCaseSensitive);
      if (oBrw.lSeekWild ? text.contains(wanted) : text.startsWith(wanted)) nFound = nAt;
    }
  }
  if (!nFound) return false;
  oBrw.goToPosition(*nFound);
  return true;
}

}  // namespace ws
