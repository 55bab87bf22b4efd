// Binding, adjusting and first paint of a large map, and the cost of one
// PageDown at 10^2 against 10^6 entries: drawing is bounded by the rows on
// screen, so both sizes must cost the same. Binding is paired with the
// toolkit's own table view on the same map.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QImage>
#include <QTableView>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench/grid/reply_bench.h"
#include "grid/grid_widget.h"
#include "values/value_map.h"

namespace {

using ws::TXBrowse;
using ws::Value;

// Left-pads with zeros to seven characters, so 42 becomes "0000042". The min keeps the unsigned
// subtraction from wrapping: a number of eight or more digits gets no padding and comes back
// whole.
std::string padded(std::int64_t n) {
  std::string digits = std::to_string(n);
  return std::string(7 - std::min<std::size_t>(7, digits.size()), '0') + digits;
}

// Keeps one map, that of the last size asked for, so repeated runs at one size do not pay for
// building it again. A call with another size refills the same static object, which changes what
// earlier references see; grids bound to it must be gone by then.
const Value& mapOfSize(std::int64_t nCount) {
  static std::int64_t nBuilt = -1;
  static Value map;
  if (nBuilt != nCount) {
    map = Value::map();
    map.mapRef().reserve(static_cast<std::size_t>(nCount));
    // Keys and texts of one length at every size, so that each screen of
    // rows draws the same amount of text.
    for (std::int64_t i = 1; i <= nCount; ++i) {
      const std::string digits = padded(i);
      // Entry 3 holds the string "text value 0000003" and entry 4 the integer 1000004. The
      // remainder keeps integers between 1000000 and 1000999, seven digits at any size.
      map.mapRef().assign("key" + digits, i % 3 == 0 ? Value::string("text value " + digits)
                                                     : Value::integer(1'000'000 + i % 1000));
    }
    nBuilt = nCount;
  }
  return map;
}

// The data browser window's set-up of its grid.
void lookOfTheWindow(TXBrowse& oBrw) {
  oBrw.nMarqueeStyle = 5;
  oBrw.nRowDividerStyle = 4;
  oBrw.nColDividerStyle = 4;
  oBrw.lColDividerComplete = true;
  oBrw.bClrRowFocus = [] { return ws::ColorPair{0, ws::rgb(230, 230, 230)}; };
  oBrw.bClrSelFocus = [] { return ws::ColorPair{ws::rgb(255, 255, 255), ws::rgb(0, 0, 128)}; };
}

void BM_BindMap(benchmark::State& state) {
  const Value& map = mapOfSize(state.range(0));
  for (auto _ : state) {
    TXBrowse oBrw;
    oBrw.SetArray(map);
    benchmark::DoNotOptimize(oBrw.aCols.size());
  }
}
BENCHMARK(BM_BindMap)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The toolkit's table view over the same map, key and value a row: a model
// that reads the map where it lies, set on a view that then fits its
// columns to their contents as the toolkit does (from a sample of rows).
class MapTableModel final : public QAbstractTableModel {
 public:
  explicit MapTableModel(const ws::ValueMap& map) : map(map) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(map.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int nRole) const override {
    if (nRole != Qt::DisplayRole) return {};
    const auto nRow = static_cast<std::size_t>(index.row());
    if (index.column() == 0) return QString::fromUtf8(map.keyAt(nRow));
    const Value& uValue = map.valueAt(nRow);
    if (uValue.isString()) return QString::fromUtf8(uValue.str());
    return QString::number(uValue.asInt64());
  }

 private:
  const ws::ValueMap& map;
};

void BM_BindMapTableView(benchmark::State& state) {
  const Value& map = mapOfSize(state.range(0));
  for (auto _ : state) {
    MapTableModel model(map.mapRef());
    QTableView view;
    view.setModel(&model);
    view.resizeColumnsToContents();
    benchmark::DoNotOptimize(view.columnWidth(1));
  }
}
BENCHMARK(BM_BindMapTableView)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_AdjustMap(benchmark::State& state) {
  const Value& map = mapOfSize(state.range(0));
  for (auto _ : state) {
    // Building, binding and asking for the fit happen with the clock stopped, so that their cost
    // is not charged to Adjust.
    state.PauseTiming();
    ws::GridWidget widget;
    widget.resize(900, 500);
    TXBrowse& oBrw = widget.browse();
    lookOfTheWindow(oBrw);
    oBrw.SetArray(map);
    oBrw.lAutoSort = true;
    oBrw.AutoFit(std::nullopt, 100);
    state.ResumeTiming();
    oBrw.Adjust();
    benchmark::DoNotOptimize(oBrw.nRowHeight);
  }
}
BENCHMARK(BM_AdjustMap)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A grid bound and adjusted once in the constructor, so that loops calling paint() leave that work
// out. Rendering the viewport straight into an image of the widget's size needs neither a shown
// window nor an event loop.
struct ShownGrid {
  explicit ShownGrid(const Value& map) : image(900, 500, QImage::Format_RGB32) {
    widget.resize(900, 500);
    lookOfTheWindow(widget.browse());
    widget.browse().SetArray(map);
    widget.browse().AutoFit(std::nullopt, 100);
    widget.browse().Adjust();
  }
  void paint() { widget.viewport()->render(&image); }
  ws::GridWidget widget;
  QImage image;
};

void BM_FirstPaint(benchmark::State& state) {
  ShownGrid grid(mapOfSize(state.range(0)));
  for (auto _ : state)
    grid.paint();
}
BENCHMARK(BM_FirstPaint)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_PageDown(benchmark::State& state) {
  ShownGrid grid(mapOfSize(state.range(0)));
  TXBrowse& oBrw = grid.widget.browse();
  const int nPage = oBrw.RowCount();
  for (auto _ : state) {
    // Goes back to the top, untimed, when a whole page no longer fits. With 20 rows and 100
    // entries, position 80 still pages (100 is not above 100), while 81 gives 101 and starts over.
    if (oBrw.nArrayAt + nPage > oBrw.nLen) {
      state.PauseTiming();
      oBrw.GoTop();
      state.ResumeTiming();
    }
    oBrw.PageDown();
    grid.paint();
  }
  state.counters["rows_on_screen"] = nPage;
}
BENCHMARK(BM_PageDown)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin when constructed. The final 0
  // leaves a value already in the environment alone.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // Registered before the run starts, since RunSpecifiedBenchmarks picks only from what is
  // registered by then.
  ws::bench::registerReplyBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
