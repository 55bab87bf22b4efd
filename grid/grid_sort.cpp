#include "grid/grid_sort.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "grid/txbrowse.h"

namespace ws {

namespace {

int typeRank(const Value& v) {
  if (v.isArray()) return -1;
  static constexpr std::string_view kOrder = "ULNPDCHO";
  const std::size_t at = kOrder.find(v.typeLetter());
  return at == std::string_view::npos ? static_cast<int>(kOrder.size()) : static_cast<int>(at);
}

int compareText(std::string_view a, std::string_view b, bool lCaseSensitive) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (!lCaseSensitive) {
      if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
      if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class T>
int threeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

Value sortElement(const Value& row, std::size_t nIndex) {
  if (!row.isArray()) return nIndex == 1 ? row : Value();
  const auto& items = row.items();
  return nIndex >= 1 && nIndex <= items.size() ? items[nIndex - 1] : Value();
}

}  // namespace

int compareCells(const Value& a, const Value& b, bool lCaseSensitive) {
  if (a.type() == b.type()) {
    switch (a.type()) {
      case Value::Type::String:
        return compareText(a.str(), b.str(), lCaseSensitive);
      case Value::Type::Date:
        return threeWay(a.julian(), b.julian());
      case Value::Type::Logical:
        return threeWay(a.asLogical(), b.asLogical());
      case Value::Type::Number:
        return threeWay(a.asDouble(), b.asDouble());
      default:
        break;
    }
  }
  return threeWay(typeRank(a), typeRank(b));
}

void sortRows(TXBrowse& oBrw, const TXBrwColumn& oCol, bool lDescending) {
  auto& rows = oBrw.aArrayData.items();
  const std::size_t nIndex =
      static_cast<std::size_t>(std::max<std::int64_t>(0, oCol.cSortOrder.asInt64()));
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const int c = compareCells(sortElement(rows[x], nIndex), sortElement(rows[y], nIndex),
                               oCol.lCaseSensitive);
    return lDescending ? c > 0 : c < 0;
  });
  std::vector<Value> sorted;
  sorted.reserve(rows.size());
  TXBrowse::Position nNewAt = oBrw.nArrayAt;
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(rows[order[i]]);
    if (static_cast<TXBrowse::Position>(order[i]) + 1 == oBrw.nArrayAt)
      nNewAt = static_cast<TXBrowse::Position>(i) + 1;
  }
  for (std::size_t i = 0; i < sorted.size(); ++i)
    rows[i] = std::move(sorted[i]);
  oBrw.nArrayAt = nNewAt;
}

}  // namespace ws
