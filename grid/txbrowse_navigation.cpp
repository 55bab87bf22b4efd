// The calls into the bound data source: each runs in a protected section,
// and a failing one closes the grid.
#include "grid/grid_protected.h"
#include "grid/txbrowse.h"

namespace ws {

template <class Body, class Fallback>
auto TXBrowse::navigate(Body body, Fallback fallback) -> decltype(body()) {
  using Result = decltype(body());
  if (lClosed) return fallback;
  Result result = fallback;
  if (!runProtected([&] { result = body(); })) {
    // A failing source closes the grid: no rows, no more navigation.
    nLen = 0;
    lClosed = true;
    return fallback;
  }
  return result;
}

TXBrowse::Position TXBrowse::KeyCount() {
  if (bKeyCount) nLen = navigate([&] { return bKeyCount(); }, Position{0});
  if (lClosed) nLen = 0;
  if (pView) pView->scrollRangesChanged();
  return nLen;
}

TXBrowse::Position TXBrowse::Skip(Position nRows) {
  if (!bSkip) return 0;
  return navigate([&] { return bSkip(nRows); }, Position{0});
}

TXBrowse::Position TXBrowse::BookMark() {
  if (!bBookMark) return 0;
  return navigate([&] { return bBookMark(std::nullopt); }, Position{0});
}

TXBrowse::Position TXBrowse::BookMark(Position nPosition) {
  if (!bBookMark) return 0;
  return navigate([&] { return bBookMark(nPosition); }, Position{0});
}

TXBrowse::Position TXBrowse::KeyNo() {
  if (!bKeyNo) return 0;
  return navigate([&] { return bKeyNo(std::nullopt); }, Position{0});
}

void TXBrowse::goTopData() {
  if (bGoTop) navigate([&] { return (bGoTop(), true); }, false);
}

void TXBrowse::goBottomData() {
  if (bGoBottom) navigate([&] { return (bGoBottom(), true); }, false);
}

bool TXBrowse::eof() {
  if (!bEof) return true;
  return navigate([&] { return bEof(); }, true);
}

}  // namespace ws
