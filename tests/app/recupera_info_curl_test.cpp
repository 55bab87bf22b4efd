#include "app/recupera_info_curl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/query_texts.h"
#include "tests/app/query_fixture.h"

// The second query, over libcurl, against the loopback service.

namespace ws {
namespace {

using RecuperaInfoCurl = QueryOverService;
using Rows = std::vector<std::vector<std::string>>;

TEST_F(RecuperaInfoCurl, reply_isPostedWithItsThreeHeaderLines_andShownUnderUsandoLaCurl) {
  service.queueReply({200, "application/json", kInvoiceReply, ReplyFault::None});
  const QueryRun run = runQuery([] { RECUPERAINFOCURL(); });

  EXPECT_EQ(run.titles(), std::vector<std::string>{"USANDO LA CURL"});
  EXPECT_EQ(run.keys(), kInvoiceKeys);
  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& request = requests.front();
  expectServiceRequest(request);
  const std::vector<std::string> aExpected = {"Authorization: Basic " + basicToken(kShippedAccount),
                                              "Content-Type: application/json",
                                              "cache-control: no-cache"};
  std::vector<std::string> aOurs;
  std::copy_if(request.aHeaderLines.begin(), request.aHeaderLines.end(), std::back_inserter(aOurs),
               [](const std::string& cLine) {
                 return cLine.starts_with("Authorization") || cLine.starts_with("Content-Type") ||
                        cLine.starts_with("cache-control");
               });
  EXPECT_EQ(aOurs, aExpected) << "exactly our three lines, in order";
}

TEST_F(RecuperaInfoCurl, answersOfAnyKind_reachTheBrowserWithNoMessage) {
  struct Case {
    const char* cWhat;
    ScriptedReply reply;
    Rows aRows;
  };
  const std::string cError = R"({"estado":"error","mensaje":"Credenciales no validas"})";
  const Rows kErrorRows = {{"estado", "error"}, {"mensaje", "Credenciales no validas"}};
  const Case cases[] = {
      {"401 with a JSON error", {401, "application/json", cError, ReplyFault::None}, kErrorRows},
      {"500 with a JSON error", {500, "application/json", cError, ReplyFault::None}, kErrorRows},
      {"an HTML page", {200, "text/html", "<html><body>Error</body></html>", ReplyFault::None}, {}},
      {"a 0-byte body", {200, "application/json", "", ReplyFault::None}, {}},
      {"a body cut short", {200, "application/json", kInvoiceReply, ReplyFault::CutBodyShort}, {}},
      {"no answer at all",
       {200, "application/json", kInvoiceReply, ReplyFault::CloseWithoutReply},
       {}},
  };
  for (const Case& c : cases) {
    service.queueReply(c.reply);
    const QueryRun run = runQuery([] { RECUPERAINFOCURL(); });
    EXPECT_EQ(run.titles(), std::vector<std::string>{"USANDO LA CURL"}) << c.cWhat;
    EXPECT_EQ(run.browser.aHeaders, (std::vector<std::string>{"Key", "Value"})) << c.cWhat;
    EXPECT_EQ(run.browser.aRows, c.aRows) << c.cWhat;
  }
}

// The reply is decoded while it arrives; a transfer that breaks after most
// of it came shows nothing of what was decoded, as any failed transfer.
TEST_F(RecuperaInfoCurl, aLongReplyDecodedAsItArrives_showsWhole_orNothingWhenTheTransferBreaks) {
  const std::string cReply = longInvoiceList();
  const std::vector<std::string> kWhole = {"estado", "facturas", "total"};
  const struct {
    ReplyFault eFault;
    std::vector<std::string> aKeys;
  } cases[] = {
      {ReplyFault::None, kWhole},     {ReplyFault::CloseDelimited, kWhole},
      {ReplyFault::CutBodyShort, {}}, {ReplyFault::CloseDelimitedCut, {}},
      {ReplyFault::ChunkedCut, {}},
  };
  for (const auto& c : cases) {
    service.queueReply({200, "application/json", cReply, c.eFault});
    const QueryRun run = runQuery([] { RECUPERAINFOCURL(); });
    EXPECT_EQ(run.keys(), c.aKeys) << static_cast<int>(c.eFault);
    if (c.aKeys.empty()) continue;
    ASSERT_EQ(run.browser.aRows.size(), 3u);
    EXPECT_NE(run.browser.aRows[2].back().find("3000"), std::string::npos)
        << run.browser.aRows[2].back();
  }
}

TEST(RecuperaInfoCurlTransfer, failsOnARefusedPortOrAnUntrustedCertificate_untilItIsTrusted) {
  HttpsTestService service(shippedAccountService());
  service.queueReply({200, "application/json", kInvoiceReply, ReplyFault::None});
  struct Case {
    const char* cWhat;
    std::string cEndpoint;
    std::optional<std::string> cTrusted;
    std::vector<std::string> aKeys;
  };
  const Case cases[] = {
      {"a refused port", "https://localhost:1/factura/ws_msvc.php", service.caFile().string(), {}},
      {"an untrusted certificate", service.url(), std::nullopt, {}},
      {"the certificate trusted through SSL_CERT_FILE", service.url(), service.caFile().string(),
       kInvoiceKeys},
  };
  for (const Case& c : cases) {
    const test::ScopedQueryTarget target(c.cEndpoint);
    const ScopedCertFile trust(c.cTrusted);
    const QueryRun run = runQuery([] { RECUPERAINFOCURL(); });
    EXPECT_EQ(run.titles(), std::vector<std::string>{"USANDO LA CURL"}) << c.cWhat;
    EXPECT_EQ(run.keys(), c.aKeys) << c.cWhat;
  }
  EXPECT_EQ(service.requests().size(), 1u) << "only the trusted transfer got through";
}

}  // namespace
}  // namespace ws
