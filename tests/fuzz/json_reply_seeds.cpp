// json_reply_seeds DIR [COUNT [SEED]]: writes COUNT generated replies
// (default 400, seed 1) as files of DIR, for a fuzz run to start from.
// Replies over 64 kB are left out: the fuzz runs read at most that much.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/json_reply_generator.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: json_reply_seeds DIR [COUNT [SEED]]\n");
    return 2;
  }
  const std::string cDir = argv[1];
  const std::uint64_t nCount = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 400;
  const std::uint64_t nSeed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  constexpr std::size_t kMaxSeed = 65536;
  for (std::uint64_t n = 0; n < nCount; ++n) {
    const ws::test::GeneratedReply reply = ws::test::generateReply(nSeed, n);
    if (reply.cText.size() > kMaxSeed) continue;
    const std::string cPath = cDir + "/seed-" + std::to_string(nSeed) + "-" + std::to_string(n);
    std::ofstream file(cPath, std::ios::binary);
    file << reply.cText;
    if (!file) {
      std::fprintf(stderr, "json_reply_seeds: cannot write %s\n", cPath.c_str());
      return 2;
    }
  }
  return 0;
}
