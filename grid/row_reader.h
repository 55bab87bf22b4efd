#pragma once

#include <exception>

#include "grid/txbrowse.h"

namespace ws {

// The one way to read rows other than the current one: moves the model's
// cursor through its navigation (each call protected, as every call into the
// data source is) and puts the entry that was current back when it goes.
// Columns read the row under the cursor, so while a reader lives its row is
// the one they give.
class RowReader {
 public:
  explicit RowReader(TXBrowse& oBrw)
      : oBrw(oBrw), nSaved(oBrw.BookMark()), nUnwinding(std::uncaught_exceptions()) {}
  // A failure that unwinds past the reader leaves the cursor where it is;
  // the grid it came from is being left. A quit request raised while the
  // entry is put back passes on, as from any other navigation.
  ~RowReader() noexcept(false) {
    if (std::uncaught_exceptions() == nUnwinding) oBrw.BookMark(nSaved);
  }
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  // Moves to the entry at nPosition (from 1); false when the source did not
  // get there.
  bool moveTo(TXBrowse::Position nPosition) { return oBrw.BookMark(nPosition) == nPosition; }
  // Moves by nRows entries; gives the entries moved.
  TXBrowse::Position skip(TXBrowse::Position nRows) { return oBrw.Skip(nRows); }
  void goTop() { oBrw.goTopData(); }

 private:
  TXBrowse& oBrw;
  TXBrowse::Position nSaved;
  int nUnwinding;
};

}  // namespace ws
