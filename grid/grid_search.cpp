#include "grid/grid_search.h"

#include <algorithm>

#include "grid/txbrowse.h"
#include "ui/display_text.h"
#include "ui/message_box.h"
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

const TXBrwColumn* sortedColumn(const TXBrowse& oBrw) {
  for (const auto& oCol : oBrw.aCols)
    if (!oCol->cOrder.empty() && oCol->cSortOrder.isNumber()) return oCol.get();
  return nullptr;
}

Value elementAt(const Value& row, std::int64_t nIndex) {
  if (!row.isArray()) return nIndex == 1 ? row : Value();
  const auto& items = row.items();
  return nIndex >= 1 && static_cast<std::size_t>(nIndex) <= items.size()
             ? items[static_cast<std::size_t>(nIndex - 1)]
             : Value();
}

}  // namespace

bool arraySeek(TXBrowse& oBrw, const std::string& cText, bool lFromNext) {
  const TXBrwColumn* oCol = sortedColumn(oBrw);
  if (!oCol || !oBrw.aArrayData.isArray() || cText.empty()) return false;
  const auto& rows = oBrw.aArrayData.items();
  const QString wanted = searchedText(cText, oCol->lCaseSensitive);
  const std::size_t nFirst =
      lFromNext ? static_cast<std::size_t>(std::max<std::int64_t>(0, oBrw.nArrayAt)) : 0;
  for (std::size_t i = nFirst; i < rows.size(); ++i) {
    // A cell is searched in the text it shows.
    const QString text = searchedText(
        boundedPlainText(elementAt(rows[i], oCol->cSortOrder.asInt64())), oCol->lCaseSensitive);
    const bool lMatch = oBrw.lSeekWild ? text.contains(wanted) : text.startsWith(wanted);
    if (lMatch) {
      oBrw.GoToPosition(static_cast<TXBrowse::Position>(i) + 1);
      return true;
    }
  }
  return false;
}

}  // namespace ws

namespace ws {

bool TXBrowse::Seek(const std::string& cText, bool lFromNext) {
  if (!bSeek || !HasRows()) return false;
  if (!bSeek(*this, cText, lFromNext)) {
    if (lFromNext) endOfSearch(cText);
    return false;
  }
  cSeek = cText;
  cLastSeek = cText;
  redraw(Redraw::All);
  return true;
}

void TXBrowse::endOfSearch(const std::string& cText) {
  if (bEndOfSearch) {
    bEndOfSearch(cText, "End of search");
    return;
  }
  MSGINFO({Value::string(cText), Value::string("End of search")});
}

bool TXBrowse::SeekAgain() {
  if (cLastSeek.empty()) return false;
  return Seek(cLastSeek, true);
}

void TXBrowse::SeekChar(std::string_view cTyped) {
  Seek(cSeek + std::string(cTyped));
}

void TXBrowse::SeekBackspace() {
  if (cSeek.empty()) return;
  cSeek.resize(withoutLastCharacter(cSeek));
  if (!cSeek.empty()) Seek(cSeek);
}

}  // namespace ws
