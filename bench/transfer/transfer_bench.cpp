// The invoicing reply (100 MB from gen_invoices.py; WSCHECK_INVOICES names the
// file) from an HTTPS server on loopback to the Value the browser gets, and
// on to the first painted window, through both HTTP stacks.
//
// The server is nginx when WSCHECK_TRANSFER_URL names it (run-transfer-bench
// --nginx starts one), else the tests' HTTPS service in this process.
//
// Steps, timed apart:
//   transfer  the POST and the whole answer in memory (libcurl: perform into
//             the download buffer; request object: SEND)
//   handover  the answer as the program's reply text (the download buffer
//             handed over; RESPONSETEXT)
//   decode    the reply rule on that text
// and the whole road: the query itself (RECUPERAINFOCURL, RECUPERAINFO), from
// its start to the first paint of its data browser's grid; key_ms is the
// last iteration's Down on that grid until the repaint that answers it.
// Counters: bytes_per_second over the reply's size; held_MB, the heap the
// step's result holds; peak_x, the process's peak resident memory over the
// reply's size (meaningful in a run of one case).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/query_steps.h"
#include "app/recupera_info.h"
#include "app/recupera_info_curl.h"
#include "app/service_request.h"
#include "app/tole_auto.h"
#include "bench/heap_usage.h"
#include "grid/grid_widget.h"
#include "json/reply.h"
#include "net/curl_handle.h"
#include "net/internet_probe.h"
#include "net/transport_policy.h"
#include "testing/https_test_service.h"
#include "values/value_map.h"

namespace ws {
namespace bench {

namespace {

constexpr const char* kBody = R"({"ano":"2026","usua":"bench","pass":"bench"})";
// WSCHECK_BENCH_ITERATIONS=1 gives a cold run: one query in a fresh process.
const int kIterations = [] {
  const char* cText = std::getenv("WSCHECK_BENCH_ITERATIONS");
  const int n = cText ? std::atoi(cText) : 0;
  return n > 0 ? n : 3;
}();

std::string invoicesPath() {
  const char* pPath = std::getenv("WSCHECK_INVOICES");
  return pPath ? pPath : "/tmp/wscheck-bench/invoices_100mb.json";
}

// The reply's size, from the file; 0 when it is missing.
std::size_t replySize() {
  static const std::size_t nSize = [] {
    struct stat info {};
    return ::stat(invoicesPath().c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size)
                                                      : std::size_t{0};
  }();
  return nSize;
}

const char* externalUrl() {
  const char* pUrl = std::getenv("WSCHECK_TRANSFER_URL");
  return pUrl && *pUrl ? pUrl : nullptr;
}

std::string fileBytes(const std::string& cPath) {
  std::string cBytes;
  if (FILE* pFile = std::fopen(cPath.c_str(), "rb")) {
    cBytes.resize(replySize());
    cBytes.resize(std::fread(cBytes.data(), 1, cBytes.size(), pFile));
    std::fclose(pFile);
  }
  return cBytes;
}

// The loopback service in this process, answering every request with the
// reply file; its authority is trusted through SSL_CERT_FILE, as the
// program is told to.
HttpsTestService& inProcessService() {
  static std::unique_ptr<HttpsTestService> pService = [] {
    HttpsTestServiceOptions options;
    options.defaultReply = {200, "application/json; charset=utf-8", fileBytes(invoicesPath()),
                            ReplyFault::None};
    auto pStarted = std::make_unique<HttpsTestService>(std::move(options));
    setenv("SSL_CERT_FILE", pStarted->caFile().c_str(), 1);
    return pStarted;
  }();
  return *pService;
}

std::string serviceUrl() {
  if (const char* pUrl = externalUrl()) return pUrl;
  return inProcessService().url();
}

bool skipWithoutReply(benchmark::State& state) {
  if (replySize() > 0) return false;
  const std::string cWhy =
      invoicesPath() + " is missing (bench/transfer/run-transfer-bench makes it)";
  state.SkipWithError(cWhy.c_str());
  return true;
}

double megabytes(std::size_t nBytes) {
  return static_cast<double>(nBytes) / 1e6;
}

void countReplyBytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(replySize()));
}

void countPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_x"] = static_cast<double>(usage.ru_maxrss) * 1024.0 /
                             static_cast<double>(std::max<std::size_t>(replySize(), 1));
}

template <class Step>
double secondsOf(Step&& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --- libcurl, configured as the query configures it.

void configureQuery(CurlHandle& handle) {
  handle.setUrl(serviceUrl());
  handle.setupDownloadBuffer();
  handle.setPeerVerification(Value::integer(1));
  handle.followTransportPolicy(transportPolicy());
  handle.setPostBody(kBody);
  handle.setRequestMethod("POST");
  handle.setHeaderLines(Value::array(
      {Value::string("Content-Type: application/json"), Value::string("cache-control: no-cache")}));
}

bool transferred(CurlHandle& handle) {
  return handle.perform() == 0 && handle.length() == replySize();
}

Value handedOver(CurlHandle& handle) {
  TextBuffer download = handle.handOverDownload();
  skipByteOrderMark(download);
  return download.takeValue();
}

void BM_CurlTransfer(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  for (auto _ : state) {
    CurlHandle handle;
    configureQuery(handle);
    bool lDone = false;
    state.SetIterationTime(secondsOf([&] { lDone = transferred(handle); }));
    if (!lDone) return state.SkipWithError("the transfer failed");
  }
  countReplyBytes(state);
  state.counters["held_MB"] = megabytes(replySize());
}

// The transfer with the reply decoded while it arrives, as the query runs
// it, and the decoding left for its end; the wall time of both together.
void BM_CurlTransferDecoding(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  double nFinishSeconds = 0;
  for (auto _ : state) {
    CurlHandle handle;
    configureQuery(handle);
    ArrivingReply arriving;
    handle.setBodyListener([&](std::string_view cBody, std::int64_t nAnnounced) {
      arriving.bodySoFar(cBody, nAnnounced);
    });
    Value hReply;
    const double nSeconds = secondsOf([&] {
      if (!transferred(handle)) return;
      const Value cReply = handedOver(handle);
      nFinishSeconds = secondsOf([&] { hReply = arriving.replyValue(cReply.str()); });
    });
    if (!hReply.isMap()) return state.SkipWithError("the transfer failed");
    state.SetIterationTime(nSeconds);
  }
  countReplyBytes(state);
  state.counters["finish_ms"] = nFinishSeconds * 1000;
}

void BM_CurlHandover(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    CurlHandle handle;
    configureQuery(handle);
    if (!transferred(handle)) return state.SkipWithError("the transfer failed");
    state.ResumeTiming();
    const Value cReply = handedOver(handle);
    benchmark::DoNotOptimize(cReply.str().data());
  }
  countReplyBytes(state);
}

void runDecode(benchmark::State& state, std::string_view cReply) {
  const std::size_t nBefore = heapBytesInUse();
  Value hHeld = replyValue(cReply);
  const std::size_t nAfter = heapBytesInUse();
  if (!hHeld.isMap() || hHeld.mapRef().size() == 0) return state.SkipWithError("no map decoded");
  hHeld = Value();
  for (auto _ : state) {
    Value hReply = replyValue(cReply);
    benchmark::DoNotOptimize(hReply);
  }
  countReplyBytes(state);
  state.counters["held_MB"] = megabytes(nAfter > nBefore ? nAfter - nBefore : 0);
}

void BM_CurlDecode(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  CurlHandle handle;
  configureQuery(handle);
  if (!transferred(handle)) return state.SkipWithError("the transfer failed");
  const Value cReply = handedOver(handle);
  handle.cleanUp();
  runDecode(state, cReply.str());
}

// --- The request object, called as the query calls it.

Value sentRequest(double* pSendSeconds = nullptr) {
  Value uHttp = CREATEOBJECT("MSXML2.XMLHTTP");
  auto& oHttp = dynamic_cast<win_oleAuto&>(uHttp.objectRef());
  const Value aOpen[] = {Value::string("POST"), Value::string(serviceUrl()), Value::logical(false)};
  oHttp.call("OPEN", aOpen);
  const Value aType[] = {Value::string("content-type"), Value::string("application/json")};
  oHttp.call("SETREQUESTHEADER", aType);
  const Value aCache[] = {Value::string("cache-control"), Value::string("no-cache")};
  oHttp.call("SETREQUESTHEADER", aCache);
  const Value aBody[] = {Value::string(kBody)};
  const double nSeconds = secondsOf([&] { oHttp.call("SEND", aBody); });
  if (pSendSeconds) *pSendSeconds = nSeconds;
  return uHttp;
}

Value replyTextOf(const Value& uHttp) {
  return dynamic_cast<win_oleAuto&>(uHttp.objectRef()).call("RESPONSETEXT");
}

void BM_AutomationTransfer(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  for (auto _ : state) {
    double nSeconds = 0;
    const Value uHttp = sentRequest(&nSeconds);
    state.SetIterationTime(nSeconds);
  }
  countReplyBytes(state);
}

void BM_AutomationHandover(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  const Value uHttp = sentRequest();
  std::size_t nLength = 0;
  for (auto _ : state) {
    const Value cReply = replyTextOf(uHttp);
    nLength = cReply.str().size();
    benchmark::DoNotOptimize(nLength);
  }
  if (nLength == 0) return state.SkipWithError("no reply text");
  countReplyBytes(state);
}

void BM_AutomationDecode(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  const Value cReply = replyTextOf(sentRequest());
  runDecode(state, cReply.str());
}

// --- The whole road: the query, until its data browser's grid is painted.

// Notes the first paint of a grid, then presses Down on it, notes the paint
// that answers the key and closes the window, which ends the query's modal
// loop.
class FirstGridPaint : public QObject {
 public:
  FirstGridPaint() { qApp->installEventFilter(this); }
  ~FirstGridPaint() override { qApp->removeEventFilter(this); }
  std::optional<std::chrono::steady_clock::time_point> paintedAt;
  std::optional<std::chrono::steady_clock::time_point> keyPressedAt;
  std::optional<std::chrono::steady_clock::time_point> keyAnsweredAt;

 protected:
  bool eventFilter(QObject* pObject, QEvent* pEvent) override {
    if (pEvent->type() != QEvent::Paint || keyAnsweredAt) return false;
    auto* pWidget = qobject_cast<QWidget*>(pObject);
    auto* pGrid = pWidget ? dynamic_cast<GridWidget*>(pWidget->parentWidget()) : nullptr;
    if (!pGrid || pGrid->viewport() != pWidget) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!paintedAt) {
      paintedAt = now;
      QTimer::singleShot(0, [this, pTarget = QPointer<QWidget>(pGrid)] {
        if (!pTarget) return;
        keyPressedAt = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &press);
        QApplication::sendEvent(pTarget, &release);
      });
      return false;
    }
    if (!keyPressedAt) return false;
    keyAnsweredAt = now;
    QTimer::singleShot(0, [pWindow = QPointer<QWidget>(pWidget->window())] {
      if (auto* pDialog = qobject_cast<QDialog*>(pWindow.data()))
        pDialog->reject();
      else if (pWindow)
        pWindow->close();
    });
    return false;
  }
};

template <class Query>
void runWholeRoad(benchmark::State& state, Query query) {
  if (skipWithoutReply(state)) return;
  serviceUrl();  // the service starts outside the timed part
  double nKeyMs = 0;
  for (auto _ : state) {
    FirstGridPaint watch;
    const auto start = std::chrono::steady_clock::now();
    query();
    if (!watch.keyAnsweredAt) return state.SkipWithError("no grid was painted and answered a key");
    state.SetIterationTime(std::chrono::duration<double>(*watch.paintedAt - start).count());
    nKeyMs = std::chrono::duration<double, std::milli>(*watch.keyAnsweredAt - *watch.keyPressedAt)
                 .count();
  }
  state.counters["key_ms"] = nKeyMs;
  countReplyBytes(state);
  countPeakMemory(state);
}

void BM_CurlWholeRoad(benchmark::State& state) {
  runWholeRoad(state, [] { RECUPERAINFOCURL(); });
}

void BM_AutomationWholeRoad(benchmark::State& state) {
  runWholeRoad(state, [] { RECUPERAINFO(); });
}

#define WS_TRANSFER_STEP(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(kIterations)
#define WS_TIMED_BY_HAND(name) WS_TRANSFER_STEP(name)->UseManualTime()

WS_TIMED_BY_HAND(BM_CurlTransfer);
WS_TIMED_BY_HAND(BM_CurlTransferDecoding);
WS_TRANSFER_STEP(BM_CurlHandover);
WS_TRANSFER_STEP(BM_CurlDecode);
WS_TIMED_BY_HAND(BM_CurlWholeRoad);
WS_TIMED_BY_HAND(BM_AutomationTransfer);
WS_TRANSFER_STEP(BM_AutomationHandover);
WS_TRANSFER_STEP(BM_AutomationDecode);
WS_TIMED_BY_HAND(BM_AutomationWholeRoad);

}  // namespace

}  // namespace bench

// The queries post to the server this run uses and probe this machine.
std::string serviceEndpoint() {
  return bench::serviceUrl();
}

std::string_view probeHost() {
  return "localhost";
}

}  // namespace ws

int main(int argc, char** argv) {
  // The request object waits for its answer in a Qt event loop, and the
  // queries open their data browser.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
