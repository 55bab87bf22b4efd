#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "json/json_reader.h"
#include "net/transport_policy.h"
#include "testing/https_test_service.h"
#include "tests/support/scoped_cert_file.h"
#include "tests/tools/wsdiag_fixture.h"
#include "tools/diagnosis.h"
#include "tools/diagnosis_monitoring.h"
#include "tools/diagnosis_shape.h"
#include "tools/diagnosis_text.h"

// The reply's shape against a baseline: the first good run keeps the shape,
// a later reply whose keys or kinds moved is a WARNING naming each path, and
// a baseline that cannot be read is said so and left as it was.

namespace ws {
namespace {

using test::answer;
using test::invoices;
using test::WsdiagRun;

// The invoices with the client's key renamed and the number sent as text.
std::string driftedInvoices() {
  std::string cBody = std::regex_replace(invoices(), std::regex(R"("cliente":)"), R"("client":)");
  return std::regex_replace(cBody, std::regex(R"("numero":(\d+))"), R"("numero":"$1")");
}

std::string fileText(const std::string& cFile) {
  std::ifstream in(cFile, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ReplyShapeBaseline : public WsdiagRun {
 protected:
  DiagnosisReport runWith(const std::string& cBody) {
    HttpsTestServiceOptions serviceOptions;
    serviceOptions.defaultReply = answer(200, cBody);
    HttpsTestService service(serviceOptions);
    const ScopedCertFile trust(service.caFile().string());
    DiagnosisOptions options = optionsFor(service.url());
    options.baselineFile = baselineFile();
    return runDiagnosis(options);
  }
  std::string baselineFile() const { return folder.filePath("shape.json").toStdString(); }
};

TEST_F(ReplyShapeBaseline, driftFromTheSavedShapeIsAWarningNamingEachPath) {
  const DiagnosisReport first = runWith(invoices());
  ASSERT_EQ(first.eState, DiagState::Ok) << first.cVerdict;
  EXPECT_EQ(first.aSteps.back().cStep, "shape");
  EXPECT_NE(first.aSteps.back().cDetail.find("baseline saved to " + baselineFile()),
            std::string::npos);
  const std::string cSaved = fileText(baselineFile());

  const DiagnosisReport drifted = runWith(driftedInvoices());
  EXPECT_EQ(drifted.eState, DiagState::Warning) << drifted.cVerdict;
  EXPECT_EQ(drifted.nExitCode, kDiagWarning);
  EXPECT_EQ(monitoringExitCode(drifted.eState), 1);
  for (const char* cWords :
       {"WARNING: the reply's shape moved from the baseline: ", "gone $.facturas[].cliente",
        "new $.facturas[].client", "kind changed $.facturas[].numero: number → text",
        "; the service answered 200 with 3 records"})
    EXPECT_NE(drifted.cVerdict.find(cWords), std::string::npos) << cWords << "\n"
                                                                << drifted.cVerdict;
  const nlohmann::json json = nlohmann::json::parse(reportJson(drifted));
  EXPECT_EQ(json.at("state"), "WARNING");
  EXPECT_EQ(json.at("shape_drift").at("gone"), nlohmann::json({"$.facturas[].cliente"}));
  EXPECT_EQ(json.at("shape_drift").at("new"), nlohmann::json({"$.facturas[].client"}));
  EXPECT_EQ(json.at("shape_drift").at("changed"),
            nlohmann::json({"$.facturas[].numero: number → text"}));
  EXPECT_NE(nagiosLine(drifted).find("'shape_drift_paths'=3;0;;0"), std::string::npos)
      << nagiosLine(drifted);

  // A drifted reply does not move the baseline: the good shape passes again.
  EXPECT_EQ(fileText(baselineFile()), cSaved);
  EXPECT_EQ(runWith(invoices()).eState, DiagState::Ok);
}

TEST_F(ReplyShapeBaseline, unreadableBaselineIsSaidAndKept) {
  for (const std::string& cText : {std::string("not a shape"), std::string(R"({"paths":{}})"),
                                   std::string(R"({"wsdiag_reply_shape":1,"paths":{"$":7}})")}) {
    std::ofstream(baselineFile(), std::ios::binary) << cText;
    const DiagnosisReport report = runWith(invoices());
    EXPECT_EQ(report.eState, DiagState::Unknown) << report.cVerdict;
    EXPECT_EQ(report.cFailedStep, "shape");
    EXPECT_NE(report.cVerdict.find("cannot read the baseline " + baselineFile()), std::string::npos)
        << report.cVerdict;
    EXPECT_EQ(fileText(baselineFile()), cText);
  }
}

// A reply of ever new keys keeps the shape bounded, and a shape cut short
// reports no path gone that it may only not have reached.
TEST(ReplyShape, everNewKeysKeepTheShapeBounded) {
  std::string cBody = R"({"facturas":[)";
  for (int n = 0; n < 20000; ++n)
    cBody += (n ? "," : "") + std::string(R"({"k)") + std::to_string(n) + R"(":"Peñalara"})";
  const Value hReply = readJson(cBody + "]}");
  const ReplyShape shape = replyShape(hReply);
  EXPECT_TRUE(shape.lCut);
  EXPECT_LE(shape.kinds.size(), 4096u);
  std::string cWhy;
  const std::optional<ReplyShape> back = readShapeText(shapeText(shape), cWhy);
  ASSERT_TRUE(back.has_value()) << cWhy;
  EXPECT_EQ(back->kinds, shape.kinds);
  EXPECT_TRUE(shapeDrift(*back, shape).empty());
  EXPECT_TRUE(shapeDrift(replyShape(readJson(invoices())), shape).aGone.empty());
}

}  // namespace
}  // namespace ws
