// Any bytes as a reply: the reader must not fault (the sanitizers watch),
// and its tree and literal form must be those of the plain decoder.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/reply.h"
#include "tests/support/plain_json.h"
#include "values/value_text.h"
#include "values/text_buffer.h"
#include "values/text_encoding.h"

namespace {

// The same bytes as they arrive from the network: in pieces into the
// download buffer, handed over as the reply text, and judged UTF-8 or not by
// the word-at-a-time check, which must agree with a round trip through UTF-16
// (ill-formed bytes never survive it unchanged).
void checkTransferPath(std::string_view cReply) {
  ws::TextBuffer buffer;
  for (std::size_t nAt = 0; nAt < cReply.size();) {
    const std::size_t nPiece = std::min<std::size_t>(cReply.size() - nAt, 1 + nAt % 4093);
    buffer.append(cReply.substr(nAt, nPiece));
    nAt += nPiece;
  }
  if (buffer.takeValue().str() != cReply) {
    std::fprintf(stderr, "the download buffer changed the reply\n");
    std::abort();
  }
  const bool lRoundTrips = ws::utf8FromUtf16(ws::utf16FromUtf8(cReply)) == cReply;
  if (ws::isWellFormedUtf8(cReply) != lRoundTrips) {
    std::fprintf(stderr, "the UTF-8 check says %d, the round trip %d\n",
                 ws::isWellFormedUtf8(cReply), lRoundTrips);
    std::abort();
  }
}

}  // namespace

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
  checkTransferPath(cReply);
  return 0;
}
