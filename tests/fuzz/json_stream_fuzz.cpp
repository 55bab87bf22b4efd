// Any bytes as a reply that arrives in pieces: the reader fed at cuts the
// fuzzer chooses, given the whole text so far or only the text it has not
// read yet, must end with the tree that readJson gives for the whole text,
// and must not fault on the way (the sanitizers watch).
//
// The input's last bytes choose the cuts: the final byte how many (up to
// 15), four bytes each where; the bytes before them are the reply, so a
// plain reply as a seed is read with few or no cuts.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "json/json_reader.h"
#include "tests/support/plain_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  FuzzedDataProvider provider(pData, nSize);
  const unsigned nCuts = provider.ConsumeIntegralInRange<unsigned>(0, 15);
  std::vector<std::uint32_t> aCuts;
  for (unsigned i = 0; i < nCuts; ++i)
    aCuts.push_back(provider.ConsumeIntegral<std::uint32_t>());
  const std::string cReply = provider.ConsumeRemainingBytesAsString();
  for (std::uint32_t& nCut : aCuts)
    nCut %= static_cast<std::uint32_t>(cReply.size() + 1);
  std::sort(aCuts.begin(), aCuts.end());

  ws::JsonStreamReader reader;
  ws::JsonStreamReader windowed;  // lets go of the text it has read
  for (std::uint32_t nCut : aCuts) {
    // A text of its own each time: a reader that kept an address of the
    // last one would read freed memory.
    const std::string cSoFar = cReply.substr(0, nCut);
    reader.advance(cSoFar);
    const std::size_t nBase = windowed.bytesRead();
    const std::string cWindow = cReply.substr(nBase, nCut - nBase);
    windowed.advance(cWindow, nBase);
  }
  const std::size_t nBase = windowed.bytesRead();
  const std::string cRest = cReply.substr(nBase);
  const std::string cWhole = ws::test::treeDump(ws::readJson(cReply));
  for (const std::string& cFed : {ws::test::treeDump(reader.finish(cReply)),
                                  ws::test::treeDump(windowed.finish(cRest, nBase))}) {
    if (cFed != cWhole) {
      std::fprintf(stderr, "fed in %u pieces:\n%s\nwhole text:\n%s\n", nCuts + 1, cFed.c_str(),
                   cWhole.c_str());
      std::abort();
    }
  }
  return 0;
}
