// Incremental search: the typed text, F3 and the end-of-search notice. The
// search itself is the bound data's bSeek.
#include "grid/txbrowse.h"
#include "ui/message_box.h"
#include "values/text_encoding.h"

namespace ws {

bool TXBrowse::Seek(const std::string& cText, bool lFromNext) {
  if (!bSeek || !hasRows()) return false;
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

bool TXBrowse::seekAgain() {
  if (cLastSeek.empty()) return false;
  return Seek(cLastSeek, true);
}

void TXBrowse::seekChar(std::string_view cTyped) {
  Seek(cSeek + std::string(cTyped));
}

void TXBrowse::seekBackspace() {
  if (cSeek.empty()) return;
  cSeek.resize(withoutLastCharacter(cSeek));
  if (!cSeek.empty()) Seek(cSeek);
}

}  // namespace ws
