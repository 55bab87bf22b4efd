#include "bench/bench_inputs.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace ws::bench {

namespace {

constexpr const char* kInvoices = "invoices_100mb";

std::string environment(const char* cName, const char* cDefault) {
  const char* value = std::getenv(cName);
  return value && *value ? value : cDefault;
}

std::string pathOf(const std::string& cName) {
  if (cName == kInvoices)
    return environment("WSCHECK_INVOICES", "/tmp/wscheck-bench/invoices_100mb.json");
  return environment("WSCHECK_BENCH_DATA", WSCHECK_BENCH_DATA) + "/" + cName + ".json";
}

BenchInput load(const std::string& cName) {
  BenchInput input{cName, pathOf(cName), {}, {}};
  std::ifstream file(input.cPath, std::ios::binary | std::ios::ate);
  if (file) {
    input.cBytes.resize(static_cast<std::size_t>(file.tellg()));
    file.seekg(0);
    file.read(input.cBytes.data(), static_cast<std::streamsize>(input.cBytes.size()));
    if (!file) input.cBytes.clear();
  }
  if (input.cBytes.empty()) input.cError = "cannot read " + input.cPath;
  return input;
}

}  // namespace

std::vector<std::string> benchInputNames() {
  return {"twitter", "citm_catalog", "canada", kInvoices};
}

const BenchInput& benchInput(const std::string& cName) {
  static std::map<std::string, BenchInput> loaded;
  auto it = loaded.find(cName);
  if (it == loaded.end()) it = loaded.emplace(cName, load(cName)).first;
  return it->second;
}

}  // namespace ws::bench
