/*
 * Hands out benchmark inputs by name, either JSON files read from disk or large replies built in
 * memory. benchInput loads an input on its first request and keeps it for the rest of the run, so
 * later calls cost only a lookup.
 */
#include "bench/bench_inputs.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include "testing/hostile_replies.h"

namespace ws::bench {

namespace {

constexpr const char* kInvoices = "invoices_100mb";

std::string environment(const char* cName, const char* cDefault) {
  const char* value = std::getenv(cName);
  // A variable set to the empty text counts as unset.
  return value && *value ? value : cDefault;
}

std::string pathOf(const std::string& cName) {
  if (cName == kInvoices)
    return environment("WSCHECK_INVOICES", "/tmp/wscheck-bench/invoices_100mb.json");
  return environment("WSCHECK_BENCH_DATA", WSCHECK_BENCH_DATA) + "/" + cName + ".json";
}

// Replies a hostile service could send, made in memory: about 30 MB of
// empty arrays or maps, and an object of 200,000 keys crafted to share one
// run of an unkeyed hash table.
constexpr std::size_t kHostileCopies = 10'000'000;
// Holds makers rather than texts, so a reply is not built until its name is asked for.
const std::map<std::string, std::string (*)()> kHostile = {
    {"hostile_empty_arrays", [] { return test::arrayOfCopies("[]", kHostileCopies); }},
    {"hostile_empty_maps", [] { return test::arrayOfCopies("{}", kHostileCopies); }},
    {"hostile_numbers", [] { return test::arrayOfCopies("1", 15'000'000); }},
    {"hostile_colliding_keys", [] { return test::objectOfKeys(test::collidingKeys(200'000)); }},
};

BenchInput load(const std::string& cName) {
  if (const auto it = kHostile.find(cName); it != kHostile.end())
    return {cName, "(made in memory)", it->second(), {}};
  BenchInput input{cName, pathOf(cName), {}, {}};
  // Opened at its end so that tellg gives the size to allocate.
  std::ifstream file(input.cPath, std::ios::binary | std::ios::ate);
  if (file) {
    input.cBytes.resize(static_cast<std::size_t>(file.tellg()));
    file.seekg(0);
    file.read(input.cBytes.data(), static_cast<std::streamsize>(input.cBytes.size()));
    // A short read drops everything, so a partial file is reported as an error instead of passing
    // as the input.
    if (!file) input.cBytes.clear();
  }
  if (input.cBytes.empty()) input.cError = "cannot read " + input.cPath;
  return input;
}

}  // namespace

std::vector<std::string> benchInputNames() {
  return {"twitter", "citm_catalog", "canada", kInvoices};
}

std::string largeInputName() {
  return kInvoices;
}

std::vector<std::string> hostileInputNames() {
  std::vector<std::string> aNames;
  for (const auto& entry : kHostile)
    aNames.push_back(entry.first);
  return aNames;
}

const BenchInput& benchInput(const std::string& cName) {
  static std::map<std::string, BenchInput> loaded;
  auto it = loaded.find(cName);
  // A std::map does not move its entries as it grows, so references handed out earlier stay valid.
  // A failed load is kept as well and is not tried again.
  if (it == loaded.end()) it = loaded.emplace(cName, load(cName)).first;
  return it->second;
}

}  // namespace ws::bench
