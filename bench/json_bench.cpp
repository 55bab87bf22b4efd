// Decoding speed and memory of the reply reader against three JSON libraries:
// each iteration parses the whole input and walks the whole tree. Counters:
// bytes_per_second (input bytes decoded and walked) and held_per_byte (heap
// bytes the decoded tree holds per byte of input).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/heap_usage.h"
#include "bench/tree_walks.h"
#include "json/json_reader.h"

namespace ws::bench {

namespace {

// A decoder turns the input into a tree and returns a handle that keeps the
// tree alive, after walking it.
using Decoder = std::function<std::shared_ptr<void>(const std::string&, WalkTotals&)>;

std::shared_ptr<void> decodeWithReader(const std::string& bytes, WalkTotals& totals) {
  auto tree = std::make_shared<Value>(readJson(bytes));
  totals = walkTree(*tree);
  return tree;
}

template <unsigned kFlags>
std::shared_ptr<void> decodeWithRapidJsonFlags(const std::string& bytes, WalkTotals& totals) {
  auto document = std::make_shared<rapidjson::Document>();
  document->Parse<kFlags>(bytes.data(), bytes.size());
  totals = walkTree(static_cast<const rapidjson::Value&>(*document));
  return document;
}

// The default parse rounds a long decimal fraction by one multiplication and
// can miss the nearest double (13% of canada.json's numbers); with full
// precision it gives the nearest double always, as the reader does.
constexpr auto decodeWithRapidJson = decodeWithRapidJsonFlags<rapidjson::kParseDefaultFlags>;
constexpr auto decodeWithRapidJsonFullPrecision =
    decodeWithRapidJsonFlags<rapidjson::kParseFullPrecisionFlag>;

std::shared_ptr<void> decodeWithNlohmann(const std::string& bytes, WalkTotals& totals) {
  auto document = std::make_shared<nlohmann::ordered_json>(
      nlohmann::ordered_json::parse(bytes, nullptr, /*allow_exceptions=*/false));
  totals = walkTree(*document);
  return document;
}

std::shared_ptr<void> decodeWithQt(const std::string& bytes, WalkTotals& totals) {
  const QByteArray raw =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  auto document = std::make_shared<QJsonDocument>(QJsonDocument::fromJson(raw));
  totals = walkTree(document->isArray() ? QJsonValue(document->array())
                                        : QJsonValue(document->object()));
  return document;
}

void runDecoder(benchmark::State& state, const std::string& cInput, const Decoder& decode) {
  const BenchInput& input = benchInput(cInput);
  if (!input.cError.empty()) {
    state.SkipWithError(input.cError.c_str());
    return;
  }
  WalkTotals totals;
  const std::size_t before = heapBytesInUse();
  std::shared_ptr<void> held = decode(input.cBytes, totals);
  const std::size_t after = heapBytesInUse();
  held.reset();
  if (totals.nNodes < 2) {
    state.SkipWithError("the input did not decode");
    return;
  }
  for (auto _ : state) {
    auto tree = decode(input.cBytes, totals);
    benchmark::DoNotOptimize(totals);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.cBytes.size()));
  state.counters["held_per_byte"] = static_cast<double>(after > before ? after - before : 0) /
                                    static_cast<double>(input.cBytes.size());
  state.counters["nodes"] = static_cast<double>(totals.nNodes);
}

// Decodes the 100 MB reply with the reader, walks it and releases it.
bool decodeLargeReplyAndRelease(benchmark::State& state) {
  const BenchInput& large = benchInput(largeInputName());
  if (!large.cError.empty()) {
    state.SkipWithError(large.cError.c_str());
    return false;
  }
  WalkTotals totals;
  decodeWithReader(large.cBytes, totals).reset();
  benchmark::DoNotOptimize(totals);
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The reader against a RapidJSON parse in one loop: each iteration decodes the input with both,
// one right after the other (in turns, which one first), and the counter speed_ratio is the
// median over iterations of RapidJSON's time divided by the reader's (above 1: the reader is
// faster). A machine whose speed drifts between benchmarks moves both halves of a pair alike.
void runPaired(benchmark::State& state, const std::string& cInput, const Decoder& rapidJson,
               bool lAfterLargeDecode = false) {
  const BenchInput& input = benchInput(cInput);
  if (!input.cError.empty()) {
    state.SkipWithError(input.cError.c_str());
    return;
  }
  // wscheck decodes twice per run: the second reply is read on the heap that
  // the first one's tree was released to.
  if (lAfterLargeDecode && !decodeLargeReplyAndRelease(state)) return;
  using Clock = std::chrono::steady_clock;
  auto secondsOf = [](const Decoder& decode, const std::string& bytes) {
    WalkTotals totals;
    const auto start = Clock::now();
    decode(bytes, totals).reset();
    benchmark::DoNotOptimize(totals);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::vector<double> ratios;
  std::vector<double> readerSeconds;
  std::vector<double> rapidJsonSeconds;
  bool lReaderFirst = true;  // alternates, so that neither always runs on the other's heap
  for (auto _ : state) {
    double nReader = 0.0;
    double nRapidJson = 0.0;
    if (lReaderFirst) nReader = secondsOf(decodeWithReader, input.cBytes);
    nRapidJson = secondsOf(rapidJson, input.cBytes);
    if (!lReaderFirst) nReader = secondsOf(decodeWithReader, input.cBytes);
    lReaderFirst = !lReaderFirst;
    ratios.push_back(nRapidJson / nReader);
    readerSeconds.push_back(nReader);
    rapidJsonSeconds.push_back(nRapidJson);
    state.SetIterationTime(nReader + nRapidJson);
  }
  if (ratios.empty()) return;
  // Each side's speed over the same iterations, in MB/s, beside the ratio.
  const double nMegabytes = static_cast<double>(input.cBytes.size()) / 1e6;
  state.counters["speed_ratio"] = median(ratios);
  state.counters["reader_MBps"] = nMegabytes / median(readerSeconds);
  state.counters["rapidjson_MBps"] = nMegabytes / median(rapidJsonSeconds);
}

// Registers one benchmark per input, named <input>/<cName>; the 100 MB reply
// runs four times as long as the files.
template <class Run>
benchmark::internal::Benchmark* registerPerInput(const std::string& cInput, const char* cName,
                                                 double nMinSeconds, Run run) {
  return benchmark::RegisterBenchmark(
             (cInput + "/" + cName).c_str(),
             [cInput, run](benchmark::State& state) { run(state, cInput); })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(cInput.starts_with("invoices") ? 4 * nMinSeconds : nMinSeconds);
}

// Removes a flag of this program's own from the command line, before
// Google Benchmark reads it; true when it was there.
bool takeFlag(int& argc, char** argv, std::string_view cFlag) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != cFlag) continue;
    std::copy(argv + i + 1, argv + argc, argv + i);
    --argc;
    return true;
  }
  return false;
}

}  // namespace

}  // namespace ws::bench

int main(int argc, char** argv) {
  using namespace ws::bench;
  const std::pair<const char*, Decoder> decoders[] = {
      {"wscheck", decodeWithReader},
      {"rapidjson", decodeWithRapidJson},
      {"rapidjson_full_precision", decodeWithRapidJsonFullPrecision},
      {"nlohmann_ordered", decodeWithNlohmann},
      {"qjsondocument", decodeWithQt},
  };
  const std::pair<const char*, Decoder> pairings[] = {
      {"paired_with_rapidjson", decodeWithRapidJson},
      {"paired_with_rapidjson_full_precision", decodeWithRapidJsonFullPrecision},
  };
  // The malloc settings wscheck runs with, for the runs that compare a
  // fresh process with one that has decoded and released a large reply.
  const bool lProductMalloc = takeFlag(argc, argv, "--product_malloc");
  if (!lProductMalloc) keepHeapMapped();
  for (const std::string& input : benchInputNames()) {
    for (const auto& [name, decode] : decoders)
      registerPerInput(input, name, 0.5, [decode](benchmark::State& state, const std::string& in) {
        runDecoder(state, in, decode);
      });
    for (const auto& [name, rapidJson] : pairings)
      registerPerInput(input, name, 1.0,
                       [rapidJson](benchmark::State& state, const std::string& in) {
                         runPaired(state, in, rapidJson);
                       })
          ->UseManualTime();
    registerPerInput(input, "paired_with_rapidjson_after_100mb", 1.0,
                     [](benchmark::State& state, const std::string& in) {
                       runPaired(state, in, decodeWithRapidJson, /*lAfterLargeDecode=*/true);
                     })
        ->UseManualTime();
  }
  // Hostile replies: the reader's time and memory beside RapidJSON's.
  for (const std::string& input : hostileInputNames())
    for (const auto& [name, decode] : {decoders[0], decoders[1]})
      registerPerInput(input, name, 0.5, [decode](benchmark::State& state, const std::string& in) {
        runDecoder(state, in, decode);
      });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
