// The decode step that runs while a reply arrives: whatever pieces the body
// comes in, with or without a byte-order mark, the Value is the reply rule's
// Value of the whole reply text.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/query_steps.h"
#include "json/reply.h"
#include "testing/wsdemo_invoice.h"
#include "tests/app/query_fixture.h"
#include "tests/support/plain_json.h"
#include "values/text_buffer.h"

namespace ws {
namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";

// Feeds the body through a buffer that grows (and moves) as a stack's does:
// a few single bytes first, so that a byte-order mark arrives in parts, then
// pieces of random sizes. Gives the tree of the Value for the reply text.
std::string arrivedTree(std::string_view cBody, std::mt19937& rng) {
  ArrivingReply arriving;
  TextBuffer body;
  std::size_t nAt = 0;
  while (nAt < cBody.size()) {
    const std::size_t nPiece =
        nAt < 5 ? 1 : std::uniform_int_distribution<std::size_t>(1, 40000)(rng);
    body.append(cBody.substr(nAt, nPiece));
    nAt = body.size();
    arriving.bodySoFar(body.view(), static_cast<std::int64_t>(cBody.size()));
  }
  std::string_view cReply = body.view();
  if (cReply.starts_with(kMark)) cReply.remove_prefix(kMark.size());
  return test::treeDump(arriving.replyValue(cReply));
}

TEST(ArrivingReply, bodiesInPiecesGiveTheReplyRulesValueOfTheWholeText) {
  const std::string cList = longInvoiceList();
  const std::vector<std::string> aBodies = {
      cList,
      std::string(kMark) + cList,
      std::string(kMark) + std::string(kMark) + cList,  // the second mark stays: nil
      cList.substr(0, cList.size() / 2),                // cut short
      cList.substr(0, 2000) + "x" + cList.substr(2001),
      demoInvoiceReply(),
      std::string(kMark) + demoInvoiceReply(),
      "\xEF\xBB",
      std::string(kMark),
      "",
      "[" + std::string(300, ' ') + "1,2,3]",
  };
  std::mt19937 rng(std::random_device{}());
  for (const std::string& cBody : aBodies) {
    std::string_view cReply = cBody;
    if (cReply.starts_with(kMark)) cReply.remove_prefix(kMark.size());
    const std::string cExpected = test::treeDump(replyValue(cReply));
    for (int nRound = 0; nRound < 3; ++nRound)
      EXPECT_EQ(arrivedTree(cBody, rng), cExpected) << cBody.substr(0, 60);
  }
}

}  // namespace
}  // namespace ws
