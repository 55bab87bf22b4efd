#include "automation/xml_http_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "values/text_encoding.h"

namespace ws {
namespace {

// Pieces that answers are made of: plain JSON, accented letters, characters
// of every length, noncharacters, byte-order marks, NUL, and bytes that are
// no UTF-8 at all (stray continuations, overlong forms, surrogates, code
// points past U+10FFFF, cut-short sequences).
const std::vector<std::string> kPieces = {
    R"({"numero":1021,"total":134.32})",
    "Jos\xC3\xA9 Pe\xC3\xB1"
    "a",
    "\xE2\x82\xAC",
    "\xF0\x9F\x98\x80",
    "\xEF\xBF\xBE",
    "\xEF\xB7\x90",
    "\xF4\x8F\xBF\xBF",
    "\xEF\xBB\xBF",
    std::string(1, '\0'),
    "\x80",
    "\xC0\xAF",
    "\xED\xA0\x80",
    "\xF4\x90\x80\x80",
    "\xE2\x82",
    "\xFF",
    "\xE9",
};

const std::vector<std::string> kContentTypes = {
    "",
    "application/json",
    "application/json; charset=utf-8",
    "application/json;charset=UTF-8",
    "text/plain; charset=\"utf-8\"",
    "application/json; charset=iso-8859-1",
    "application/json; charset=windows-1252",
    "application/json; charset=no-such-charset",
};

// The decoder knows Latin-1 among these; windows-1252 and the unknown name
// are decoded as UTF-8, as no charset is.
bool isUtf8Charset(const std::string& cContentType) {
  return cContentType.find("8859") == std::string::npos;
}

// The text passed on as it stands is exactly what the decoder makes of the
// same answer, for every charset and any mix of good and bad bytes; it is
// taken only for a UTF-8 answer that is well formed.
TEST(XmlHttpText, theTextPassedOnAsItStandsIsWhatTheDecoderGives) {
  std::mt19937 random(20261214);
  for (int nRound = 0; nRound < 4000; ++nRound) {
    std::string cBody;
    const int nPieces = static_cast<int>(random() % 12);
    for (int i = 0; i < nPieces; ++i)
      cBody += kPieces[random() % kPieces.size()];
    const std::string& cType = kContentTypes[random() % kContentTypes.size()];

    const Variant vText = responseTextOf(cType, Value::string(cBody));
    ASSERT_EQ(vText.vt, VT_BSTR);
    ASSERT_EQ(vText.bstrText(), decodedResponseText(cType, cBody))
        << "round " << nRound << " type " << cType;
    const bool lAsItStands = vText.uUtf8Text.isString();
    EXPECT_EQ(lAsItStands,
              isUtf8Charset(cType) && isWellFormedUtf8(cBody) && !cBody.starts_with("\xEF\xBB\xBF"))
        << "round " << nRound << " type " << cType << " body " << testing::PrintToString(cBody);
  }
}

// A large answer reaches the program as the very string the transfer made.
TEST(XmlHttpText, aLargeUtf8AnswerIsSharedNotCopied) {
  std::string cBody = R"({"facturas":[)";
  while (cBody.size() < (1u << 20))
    cBody += R"({"cliente":"Jos\u00e9 Pe)"
             "\xC3\xB1"
             R"(a","total":134.32},)";
  cBody += "0]}";
  const Value uBody = Value::string(cBody);
  const Variant vText = responseTextOf("application/json; charset=utf-8", uBody);
  ASSERT_TRUE(vText.uUtf8Text.isString());
  EXPECT_EQ(vText.uUtf8Text.str().data(), uBody.str().data());
}

}  // namespace
}  // namespace ws
