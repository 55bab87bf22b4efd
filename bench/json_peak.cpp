// One decode of one file in a fresh process, for its peak resident memory
// (bench/run-hostile-peaks reads it from /usr/bin/time) and its cold time:
// the reply reader, or the RapidJSON peer on the same bytes. Prints the
// count of top-level values and the milliseconds to decode and release.
//
//   json_peak reader|rapidjson FILE
//
// The file is read into a string of its exact size, as both decoders need
// the whole text; the peak comes as the decode ends, with the tree whole.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "json/json_reader.h"
#include "rapidjson/document.h"
#include "values/value_array.h"
#include "values/value_map.h"

namespace {

std::size_t topLevelSize(const ws::Value& uValue) {
  if (uValue.hasNoBlockYet()) return 0;
  if (uValue.isArray()) return uValue.items().size();
  if (uValue.isMap()) return uValue.mapRef().size();
  return 1;
}

std::size_t topLevelSize(const rapidjson::Document& document) {
  if (document.IsArray()) return document.Size();
  if (document.IsObject()) return document.MemberCount();
  return document.HasParseError() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: json_peak reader|rapidjson FILE\n");
    return 64;
  }
  const std::string_view cDecoder = argv[1];
  std::ifstream file(argv[2], std::ios::binary | std::ios::ate);
  if (!file) {
    std::fprintf(stderr, "json_peak: cannot open %s\n", argv[2]);
    return 2;
  }
  std::string cBytes(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  file.read(cBytes.data(), static_cast<std::streamsize>(cBytes.size()));
  std::size_t nTop = 0;
  const auto start = std::chrono::steady_clock::now();
  if (cDecoder == "reader") {
    const ws::Value decoded = ws::readJson(cBytes);
    nTop = topLevelSize(decoded);
  } else if (cDecoder == "rapidjson") {
    rapidjson::Document document;
    document.Parse(cBytes.data(), cBytes.size());
    nTop = topLevelSize(document);
  } else {
    std::fprintf(stderr, "json_peak: no decoder %s\n", argv[1]);
    return 64;
  }
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;
  std::printf("%zu top-level values, decoded and released in %.1f ms\n", nTop, elapsed.count());
  return 0;
}
