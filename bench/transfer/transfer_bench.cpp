// The invoicing reply (100 MB from gen_invoices.py; WSCHECK_INVOICES names the
// file) from the loopback HTTPS service to the Value the browser gets, through
// both HTTP stacks, in three steps timed apart:
//   transfer  the POST and the whole answer in memory (libcurl: perform into
//             the download buffer; request object: SEND)
//   copy      the answer as the program's reply text (takeDownload;
//             RESPONSETEXT, which converts UTF-8 to UTF-16 to code page 437)
//   decode    the reply rule on that text
// Counters: bytes_per_second over the reply's size, and held_MB, the heap the
// step's result holds (the download buffer, the text, the decoded tree).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <span>

#include "app/tole_auto.h"
#include "bench/bench_inputs.h"
#include "bench/heap_usage.h"
#include "json/reply.h"
#include "net/curl_handle.h"
#include "testing/https_test_service.h"
#include "values/value_map.h"

namespace ws::bench {

namespace {

constexpr const char* kReplyName = "invoices_100mb";
constexpr const char* kBody = R"({"ano":"2026","usua":"bench","pass":"bench"})";
constexpr int kIterations = 3;

const BenchInput& replyFile() {
  return benchInput(kReplyName);
}

// The loopback service, answering every request with the reply file; its
// authority is trusted through SSL_CERT_FILE, as the program is told to.
HttpsTestService& service() {
  static std::unique_ptr<HttpsTestService> pService = [] {
    HttpsTestServiceOptions options;
    options.defaultReply = {200, "application/json; charset=utf-8", replyFile().cBytes,
                            ReplyFault::None};
    auto pStarted = std::make_unique<HttpsTestService>(std::move(options));
    setenv("SSL_CERT_FILE", pStarted->caFile().c_str(), 1);
    return pStarted;
  }();
  return *pService;
}

bool skipWithoutReply(benchmark::State& state) {
  if (replyFile().cError.empty()) return false;
  const std::string cWhy = replyFile().cError + " (bench/transfer/run-transfer-bench makes it)";
  state.SkipWithError(cWhy.c_str());
  return true;
}

double megabytes(std::size_t nBytes) {
  return static_cast<double>(nBytes) / 1e6;
}

void countReplyBytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(replyFile().cBytes.size()));
}

template <class Step>
double secondsOf(Step&& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --- libcurl, configured as the query configures it.

void configureQuery(CurlHandle& handle) {
  handle.setUrl(service().url());
  handle.setupDownloadBuffer();
  handle.setPeerVerification(Value::integer(1));
  handle.followTransportPolicy(transportPolicy());
  handle.setPostBody(kBody);
  handle.setRequestMethod("POST");
  handle.setHeaderLines(Value::array(
      {Value::string("Content-Type: application/json"), Value::string("cache-control: no-cache")}));
}

bool transferred(CurlHandle& handle) {
  return handle.perform() == 0 && handle.length() == replyFile().cBytes.size();
}

void BM_CurlTransfer(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  std::size_t nHeld = 0;
  for (auto _ : state) {
    CurlHandle handle;
    configureQuery(handle);
    bool lDone = false;
    state.SetIterationTime(secondsOf([&] { lDone = transferred(handle); }));
    if (!lDone) return state.SkipWithError("the transfer failed");
    nHeld = handle.capacity();
  }
  countReplyBytes(state);
  state.counters["held_MB"] = megabytes(nHeld);
}

void BM_CurlCopy(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  CurlHandle handle;
  configureQuery(handle);
  if (!transferred(handle)) return state.SkipWithError("the transfer failed");
  for (auto _ : state) {
    std::string cReply = handle.takeDownload();
    benchmark::DoNotOptimize(cReply.data());
  }
  countReplyBytes(state);
  state.counters["held_MB"] = megabytes(replyFile().cBytes.size());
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
  const std::string cReply = handle.takeDownload();
  handle.cleanUp();
  runDecode(state, cReply);
}

// --- The request object, called as the query calls it.

Value sentRequest(double* pSendSeconds = nullptr) {
  Value uHttp = CREATEOBJECT("MSXML2.XMLHTTP");
  auto& oHttp = dynamic_cast<win_oleAuto&>(uHttp.objectRef());
  const Value aOpen[] = {Value::string("POST"), Value::string(service().url()),
                         Value::logical(false)};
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

void BM_AutomationCopy(benchmark::State& state) {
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
  state.counters["held_MB"] = megabytes(nLength);
}

void BM_AutomationDecode(benchmark::State& state) {
  if (skipWithoutReply(state)) return;
  const Value cReply = replyTextOf(sentRequest());
  runDecode(state, cReply.str());
}

BENCHMARK(BM_CurlTransfer)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseManualTime();
BENCHMARK(BM_CurlCopy)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_CurlDecode)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_AutomationTransfer)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->UseManualTime();
BENCHMARK(BM_AutomationCopy)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_AutomationDecode)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

}  // namespace

}  // namespace ws::bench

int main(int argc, char** argv) {
  // The request object waits for its answer in a Qt event loop.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
