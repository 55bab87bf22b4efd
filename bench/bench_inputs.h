#pragma once

#include <string>
#include <vector>

namespace ws::bench {

// One input file of the JSON benchmarks, read whole into memory.
struct BenchInput {
  std::string cName;
  std::string cPath;
  std::string cBytes;  // empty when the file could not be read
  std::string cError;
};

// Names of the inputs: the three standard files and the generated reply.
std::vector<std::string> benchInputNames();

// The name of the generated 100 MB reply among them.
std::string largeInputName();

// Names of the hostile inputs, made in memory on first use.
std::vector<std::string> hostileInputNames();

// The input of that name, read on first use: the standard files from the
// shared benchmark data folder (WSCHECK_BENCH_DATA, else the folder fixed at
// build time), the generated invoicing reply from WSCHECK_INVOICES.
const BenchInput& benchInput(const std::string& cName);

}  // namespace ws::bench
