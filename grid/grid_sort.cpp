/*
 * Sorts an array grid's rows by the values one column gives for them. sortRows() reads the keys
 * once, sorts a list of indexes with compareCells(), then writes the rows back into the same array
 * and moves nArrayAt along with its row.
 */
#include "grid/grid_sort.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "grid/row_reader.h"
#include "grid/txbrowse.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

// Orders values of different types: arrays first, then by place in kOrder, unknown letters last. A
// number (2) therefore comes before a text (5).
int typeRank(const Value& v) {
  if (v.isArray()) return -1;
  static constexpr std::string_view kOrder = "ULNPDCHO";
  const std::size_t at = kOrder.find(v.typeLetter());
  return at == std::string_view::npos ? static_cast<int>(kOrder.size()) : static_cast<int>(at);
}

int compareText(std::string_view a, std::string_view b, bool lCaseSensitive) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, so values above 127 sort after ASCII instead of turning
    // negative.
    const auto ca = static_cast<unsigned char>(lCaseSensitive ? a[i] : asciiUpper(a[i]));
    const auto cb = static_cast<unsigned char>(lCaseSensitive ? b[i] : asciiUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text begins with the other, the shorter comes first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class T>
int threeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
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
        // Types without a comparison of their own fall through to their rank, so two arrays count
        // as equal.
        break;
    }
  }
  return threeWay(typeRank(a), typeRank(b));
}

void sortRows(TXBrowse& oBrw, const TXBrwColumn& oCol, bool lDescending) {
  auto& rows = oBrw.aArrayData.items();
  // Each row's cell is read once, as the column gives it; the comparisons
  // then touch only these.
  std::vector<Value> keys(rows.size());
  {
    RowReader reader(oBrw);
    // A row that cannot be reached keeps a default Value as its key and is still sorted.
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (reader.moveTo(static_cast<TXBrowse::Position>(i) + 1)) keys[i] = oCol.Value();
  }
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const int c = compareCells(keys[x], keys[y], oCol.lCaseSensitive);
    // Testing for c > 0 rather than reversing the result keeps equal rows in their former order
    // when descending too.
    return lDescending ? c > 0 : c < 0;
  });
  std::vector<Value> sorted;
  sorted.reserve(rows.size());
  TXBrowse::Position nNewAt = oBrw.nArrayAt;
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(rows[order[i]]);
    // If entry 3 is current and its row lands first, nNewAt becomes 1.
    if (static_cast<TXBrowse::Position>(order[i]) + 1 == oBrw.nArrayAt)
      nNewAt = static_cast<TXBrowse::Position>(i) + 1;
  }
  for (std::size_t i = 0; i < sorted.size(); ++i)
    rows[i] = std::move(sorted[i]);
  oBrw.nArrayAt = nNewAt;
}

}  // namespace ws
