#include "app/recupera_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/query_texts.h"
#include "automation/automation_registry.h"
#include "runtime/protected_section.h"
#include "tests/app/query_fixture.h"
#include "tests/app/tole_auto_fixture.h"

// The first query, over the HTTP request object, against the loopback service.

namespace ws {
namespace {

using RecuperaInfo = QueryOverService;
using Rows = std::vector<std::vector<std::string>>;

// What the browser shows for nil: one column "A" of one empty row.
const Rows kNilRows = {{""}};

TEST_F(RecuperaInfo, reply_isPostedWithLowerCaseHeaders_andShownUnderSinCurl) {
  service.queueReply({200, "application/json", kInvoiceReply, ReplyFault::None});
  const QueryRun run = runQuery([] { RECUPERAINFO(); });

  EXPECT_EQ(run.titles(), std::vector<std::string>{"SIN CURL"});
  EXPECT_EQ(run.keys(), kInvoiceKeys);
  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& request = requests.front();
  expectServiceRequest(request);
  const std::vector<std::string> aExpected = {
      "cache-control: no-cache", "content-type: application/json",
      "authorization: Basic " + basicToken(kShippedAccount)};
  const auto it = std::search(request.aHeaderLines.begin(), request.aHeaderLines.end(),
                              aExpected.begin(), aExpected.end());
  EXPECT_NE(it, request.aHeaderLines.end()) << "the three headers in order, one after the other";
}

TEST_F(RecuperaInfo, answersOfAnyKind_reachTheBrowserByTheReplyRule) {
  struct Case {
    const char* cWhat;
    ScriptedReply reply;
    std::vector<std::string> aMessages;
    Rows aRows;
  };
  const std::string cError = R"({"estado":"error","mensaje":"Credenciales no validas"})";
  const Rows kErrorRows = {{"estado", "error"}, {"mensaje", "Credenciales no validas"}};
  const Case cases[] = {
      {"401 with a JSON error",
       {401, "application/json", cError, ReplyFault::None},
       {},
       kErrorRows},
      {"500 with a JSON error",
       {500, "application/json", cError, ReplyFault::None},
       {},
       kErrorRows},
      {"an HTML page",
       {200, "text/html", "<html><body>Error</body></html>", ReplyFault::None},
       {},
       {}},
      {"an empty body", {200, "application/json", "", ReplyFault::None}, {}, {}},
      {"a body cut short",
       {200, "application/json", kInvoiceReply, ReplyFault::CutBodyShort},
       {std::string(kSendFailedText), std::string(kInvalidReplyText)},
       kNilRows},
  };
  for (const Case& c : cases) {
    service.queueReply(c.reply);
    const QueryRun run = runQuery([] { RECUPERAINFO(); });
    EXPECT_EQ(run.messages(), c.aMessages) << c.cWhat;
    EXPECT_EQ(run.nBrowsers, 1) << c.cWhat;
    EXPECT_EQ(run.browser.cTitle, "SIN CURL") << c.cWhat;
    EXPECT_EQ(run.browser.aRows, c.aRows) << c.cWhat;
  }
}

// The reply is decoded while SEND reads it, and what shows is always the
// Value of the reply text: a body in another charset, which responseText
// converts, is decoded from that text afresh.
TEST_F(RecuperaInfo, aLongReplyDecodedAsItArrives_showsWhole_andAnotherCharsetIsDecodedAfresh) {
  const std::string cList = longInvoiceList();
  std::string cLatin1 = cList;
  cLatin1.replace(cLatin1.find("\"ok\""), 4,
                  "\"se\xF1"
                  "al\"");
  const struct {
    const char* cWhat;
    ScriptedReply reply;
    std::string cEstado;
  } cases[] = {
      {"UTF-8 of announced length", {200, "application/json", cList, ReplyFault::None}, "ok"},
      {"with a byte-order mark",
       {200, "application/json", "\xEF\xBB\xBF" + cList, ReplyFault::None},
       "ok"},
      {"framed by the end of the connection",
       {200, "application/json", cList, ReplyFault::CloseDelimited},
       "ok"},
      {"ISO-8859-1",
       {200, "application/json; charset=ISO-8859-1", cLatin1, ReplyFault::None},
       "se\xC3\xB1"
       "al"},
  };
  for (const auto& c : cases) {
    service.queueReply(c.reply);
    const QueryRun run = runQuery([] { RECUPERAINFO(); });
    EXPECT_EQ(run.keys(), (std::vector<std::string>{"estado", "facturas", "total"})) << c.cWhat;
    ASSERT_EQ(run.browser.aRows.size(), 3u) << c.cWhat;
    EXPECT_EQ(run.browser.aRows[0].back(), c.cEstado) << c.cWhat;
    EXPECT_NE(run.browser.aRows[2].back().find("3000"), std::string::npos) << c.cWhat;
  }
}

TEST(RecuperaInfoFailedSend, showsItsMessage_thenReadsTheReply_andBrowsesNil) {
  HttpsTestService service(shippedAccountService());
  struct Case {
    const char* cWhat;
    std::string cEndpoint;
    std::optional<std::string> cTrusted;
  };
  const Case cases[] = {
      {"a refused port", "https://localhost:1/factura/ws_msvc.php", service.caFile().string()},
      {"an untrusted certificate", service.url(), std::nullopt},
  };
  for (const Case& c : cases) {
    const test::ScopedQueryTarget target(c.cEndpoint);
    const ScopedCertFile trust(c.cTrusted);
    const QueryRun run = runQuery([] { RECUPERAINFO(); });
    EXPECT_EQ(run.messages(), (std::vector<std::string>{std::string(kSendFailedText),
                                                        std::string(kInvalidReplyText)}))
        << c.cWhat;
    EXPECT_EQ(run.titles().back(), "SIN CURL") << c.cWhat;
    EXPECT_EQ(run.browser.aRows, kNilRows) << c.cWhat;
  }
  EXPECT_TRUE(service.requests().empty());
}

// A request object whose members all work except the reply text.
class ReplyTextFails final : public Dispatch {
 public:
  HRESULT getIDsOfNames(std::u16string_view cName, DISPID& nDispId) override {
    nDispId = cName == u"RESPONSETEXT" ? 2 : 1;
    return S_OK;
  }
  HRESULT invoke(DISPID nDispId, std::uint16_t, std::span<const Variant>, Variant*,
                 ExcepInfo* pExcepInfo, unsigned*) override {
    aCalls.push_back(nDispId);
    if (nDispId == 1) return S_OK;
    return raiseException(pExcepInfo, E_PENDING, u"XMLHTTP",
                          u"The data necessary to complete this operation is not yet available.");
  }
  std::vector<DISPID> aCalls;
};

// Points "MSXML2.XMLHTTP" at another object for the life of the test.
class RequestObjectReplaced : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(succeeded(automationRegistry().clsidFromProgId(u"MSXML2.XMLHTTP", realClass)));
    testClass = *ClassId::parse(u"{0D4C6B8A-2E1F-4A3B-9C5D-7E8F9A0B1C2D}");
    automationRegistry().registerClass(testClass, [this](Ref<Dispatch>& pInstance) {
      pInstance = pObject;
      return S_OK;
    });
    automationRegistry().registerProgId(u"MSXML2.XMLHTTP", testClass);
  }
  void TearDown() override {
    automationRegistry().registerProgId(u"MSXML2.XMLHTTP", realClass);
    automationRegistry().unregister(testClass);
  }

  ClassId realClass;
  ClassId testClass;
  Ref<ReplyTextFails> pObject{new ReplyTextFails()};
};

TEST_F(RequestObjectReplaced, failedReplyText_leavesTheQueryUncaught_beforeAnyBrowser) {
  Ref<ErrorRecord> oError;
  const QueryRun run = runQuery([&] { oError = raisedBy([] { RECUPERAINFO(); }); });
  ASSERT_TRUE(oError) << "the failure passes the query by, to whoever handles failures";
  expectMemberCallFailure(*oError, DISP_E_EXCEPTION, "RESPONSETEXT");
  EXPECT_TRUE(run.aSeen.empty()) << "neither a message nor the browser";
  EXPECT_EQ(pObject->aCalls, (std::vector<DISPID>{1, 1, 1, 1, 1, 2}))
      << "OPEN, three headers and SEND ran before the reply text";
}

}  // namespace
}  // namespace ws
