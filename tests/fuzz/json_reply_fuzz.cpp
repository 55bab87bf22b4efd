// Any bytes as a reply: the reader must not fault (the sanitizers watch),
// and its tree and literal form must be those of the plain decoder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/reply.h"
#include "tests/support/plain_json.h"
#include "values/value_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
  const std::string_view cReply(reinterpret_cast<const char*>(pData), nSize);
  const ws::Value reader = ws::replyValue(cReply);
  const std::string cLiteral = ws::VALUETOEXP(reader);
  const ws::Value plain = ws::test::plainReplyValue(cReply);
  const std::string cReaderTree = ws::test::treeDump(reader);
  const std::string cPlainTree = ws::test::treeDump(plain);
  if (cReaderTree != cPlainTree) {
    std::fprintf(stderr, "reader tree:\n%s\nplain tree:\n%s\n", cReaderTree.c_str(),
                 cPlainTree.c_str());
    std::abort();
  }
  if (cLiteral != ws::VALUETOEXP(plain)) {
    std::fprintf(stderr, "literal forms differ for the same tree:\n%s\n", cLiteral.c_str());
    std::abort();
  }
  return 0;
}
