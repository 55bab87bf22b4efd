// The data browser window on reply-shaped data: the invoicing reply of the
// generator (a map whose main key holds a long list of invoice records) at
// 10 MB and 100 MB, and a map holding one array of 10^6 numbers. Each input is
// measured three ways, through the real window, its grid and its events:
//   open      - the window made on the decoded reply (bind, Adjust with the
//               queued AutoFit, fitting) until its grid has been painted;
//   key       - one Right or Left on the array's row and the repaint it asks;
//   drilldown - a double click on the array's cell until the nested window's
//               grid has been painted.
#include "bench/grid/reply_bench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "browser/xbrowse.h"
#include "grid/grid_geometry.h"
#include "grid/grid_widget.h"
#include "json/reply.h"
#include "values/value_map.h"

namespace ws::bench {

namespace {

std::string fileText(const std::string& cPath) {
  std::ifstream file(cPath, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + cPath + " (run bench/grid/run-grid-bench)");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string numbersReply() {
  std::string cText = "{\"numbers\":[";
  for (int i = 0; i < 1'000'000; ++i) {
    if (i) cText += ',';
    cText += std::to_string(i) + "." + std::to_string(10 + i % 90);
  }
  return cText + "]}";
}

std::string inputPath(const char* cVariable, const char* cDefault) {
  const char* cSet = std::getenv(cVariable);
  return cSet && *cSet ? cSet : cDefault;
}

// Inputs are decoded once, on first use, outside the timed part.
const Value& replyOf(const std::string& cName) {
  static std::map<std::string, Value> aDecoded;
  auto found = aDecoded.find(cName);
  if (found != aDecoded.end()) return found->second;
  std::string cText;
  if (cName == "reply_10mb")
    cText = fileText(inputPath("WSCHECK_INVOICES_10MB", "/tmp/wscheck-bench/invoices_10mb.json"));
  else if (cName == "reply_100mb")
    cText = fileText(inputPath("WSCHECK_INVOICES", "/tmp/wscheck-bench/invoices_100mb.json"));
  else
    cText = numbersReply();
  return aDecoded.emplace(cName, replyValue(cText)).first->second;
}

// Position (from 1) of the map's first entry that holds an array.
TXBrowse::Position arrayRow(const Value& hReply) {
  TXBrowse::Position nAt = 0;
  for (const auto& entry : hReply.mapRef()) {
    ++nAt;
    if (entry.value.isArray()) return nAt;
  }
  throw std::runtime_error("the reply holds no array");
}

class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* pWatched) : pWidget(pWatched) { pWidget->installEventFilter(this); }
  ~PaintWatch() override {
    if (pWidget) pWidget->removeEventFilter(this);
  }
  // Runs the event loop until the widget has been painted once more.
  void waitForPaint() {
    const int nBefore = nPaints;
    for (int i = 0; i < 1000 && nPaints == nBefore; ++i)
      QApplication::processEvents();
    if (nPaints == nBefore) throw std::runtime_error("the grid was never painted");
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++nPaints;
    return false;
  }

 private:
  QPointer<QWidget> pWidget;  // the window may be closed first
  int nPaints = 0;
};

GridWidget& gridOf(TXBrowse& oBrw) {
  return *static_cast<GridWidget*>(oBrw.widget());
}

// The data browser window as the query opens it, without its modal loop.
TXBrowse& openWindow(const Value& uData, const std::string& cTitle) {
  TXBrowse* pBrw =
      XBROWSE(uData, cTitle, false, {}, Value(), {}, true, std::nullopt, {}, std::nullopt, true);
  if (!pBrw) throw std::runtime_error("no window");
  return *pBrw;
}

void closeWindow(TXBrowse& oBrw) {
  delete oBrw.oWnd;
  QApplication::processEvents();
}

// A window on the reply with the array's cell current and painted.
TXBrowse& windowOnArrayCell(const Value& hReply) {
  TXBrowse& oBrw = openWindow(hReply, "reply");
  PaintWatch watch(gridOf(oBrw).viewport());
  watch.waitForPaint();
  oBrw.goToPosition(arrayRow(hReply));
  oBrw.GoRight();
  watch.waitForPaint();
  return oBrw;
}

void BM_ReplyOpen(benchmark::State& state, const std::string& cInput) {
  const Value& hReply = replyOf(cInput);
  for (auto _ : state) {
    TXBrowse& oBrw = openWindow(hReply, "reply");
    PaintWatch watch(gridOf(oBrw).viewport());
    watch.waitForPaint();
    state.PauseTiming();
    closeWindow(oBrw);
    state.ResumeTiming();
  }
}

void BM_ReplyKey(benchmark::State& state, const std::string& cInput) {
  const Value& hReply = replyOf(cInput);
  TXBrowse& oBrw = windowOnArrayCell(hReply);
  GridWidget& grid = gridOf(oBrw);
  PaintWatch watch(grid.viewport());
  bool lRight = false;
  for (auto _ : state) {
    lRight = !lRight;
    QKeyEvent press(QEvent::KeyPress, lRight ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&grid, &press);
    watch.waitForPaint();
  }
  closeWindow(oBrw);
}

void BM_ReplyDrillDown(benchmark::State& state, const std::string& cInput) {
  const Value& hReply = replyOf(cInput);
  TXBrowse& oBrw = windowOnArrayCell(hReply);
  GridWidget& grid = gridOf(oBrw);
  TXBrowse* pNested = nullptr;
  // The window's own hook runs the nested window's modal loop; the benchmark
  // opens the same window without it and waits for its first paint.
  oBrw.bDrillDown = [&pNested](const Value& uValue, const std::string& cTitle) {
    pNested = &openWindow(uValue, cTitle);
  };
  const GridGeometry geo(oBrw);
  const ColumnSpan* span = geo.spanAtVisual(oBrw.nColSel);
  const QPoint cell(span->nLeft + 5, geo.rowTop(oBrw.nRowSel) + geo.rowHeight() / 2);
  for (auto _ : state) {
    QMouseEvent click(QEvent::MouseButtonDblClick, cell, grid.viewport()->mapToGlobal(cell),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &click);
    if (!pNested) throw std::runtime_error("no nested window");
    PaintWatch watch(gridOf(*pNested).viewport());
    watch.waitForPaint();
    state.PauseTiming();
    closeWindow(*pNested);
    pNested = nullptr;
    state.ResumeTiming();
  }
  closeWindow(oBrw);
}

}  // namespace

void registerReplyBenchmarks() {
  // WSCHECK_GRID_ITERATIONS=n fixes the iterations, for builds whose single
  // iteration takes minutes.
  const char* cIterations = std::getenv("WSCHECK_GRID_ITERATIONS");
  const int nIterations = cIterations ? std::atoi(cIterations) : 0;
  for (const char* cInput : {"reply_10mb", "reply_100mb", "numbers_1e6"}) {
    const std::string cName(cInput);
    benchmark::internal::Benchmark* aAll[] = {
        benchmark::RegisterBenchmark(("BM_ReplyOpen/" + cName).c_str(), BM_ReplyOpen, cName),
        benchmark::RegisterBenchmark(("BM_ReplyKey/" + cName).c_str(), BM_ReplyKey, cName),
        benchmark::RegisterBenchmark(("BM_ReplyDrillDown/" + cName).c_str(), BM_ReplyDrillDown,
                                     cName)};
    for (auto* pBench : aAll) {
      pBench->Unit(benchmark::kMillisecond)->UseRealTime();
      if (nIterations > 0) pBench->Iterations(nIterations);
    }
  }
}

}  // namespace ws::bench
