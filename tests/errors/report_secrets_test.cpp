#include "errors/report_secrets.h"

#include <gtest/gtest.h>

#include <string>

namespace ws {
namespace {

class ReportSecrets : public testing::Test {
 protected:
  void SetUp() override {
    registerReportSecret("PwcKuraBin");
    registerReportSecret("cW9ydmVuZGF0aXg6UHdjS3VyYUJpbg==");
  }
  void TearDown() override { forgetReportSecrets(); }
};

TEST_F(ReportSecrets, credentialsAreMaskedInEveryFormTheyTravelIn) {
  const std::pair<std::string, std::string> aCases[] = {
      // The libcurl query's header line, and the same with other spacing and case.
      {"Authorization: Basic cW9ydmVuZGF0aXg6UHdjS3VyYUJpbg==", "Authorization: ********"},
      {"AUTHORIZATION:Basic abc", "AUTHORIZATION:********"},
      {"authorization = Bearer x.y.z", "authorization = ********"},
      // A header list as an array literal, and a map of headers.
      {R"({"Authorization: Basic Zm9vOmJhcg==", "Content-Type: application/json"})",
       R"({"Authorization: ********", "Content-Type: application/json"})"},
      {R"({"authorization" => "Basic Zm9vOmJhcg==", "cache-control" => "no-cache"})",
       R"({"authorization" => "********", "cache-control" => "no-cache"})"},
      {R"({"Authorization", "Basic Zm9vOmJhcg=="})", R"({"Authorization", "********"})"},
      // A token alone, and registered secrets wherever they stand.
      {"Basic Zm9vOmJhcg==", "Basic ********"},
      {R"({"ano":"2026","usua":"qorvendatix","pass":"PwcKuraBin"})",
       R"({"ano":"2026","usua":"qorvendatix","pass":"********"})"},
      {"token cW9ydmVuZGF0aXg6UHdjS3VyYUJpbg== here", "token ******** here"},
      {"https://u:PwcKuraBin@host/", "https://u:********@host/"},
  };
  for (const auto& [cText, cMasked] : aCases)
    EXPECT_EQ(maskedForReport(cText), cMasked) << cText;
}

TEST_F(ReportSecrets, textsWithoutCredentials_areLeftAsTheyAre) {
  for (const std::string& cText :
       {std::string("Authorization Required"), std::string("basically fine"),
        std::string("Content-Type: application/json"), std::string("BASIC"),
        std::string("Authorization:"), std::string("Año de facturación: 2026 – ñ"), std::string()})
    EXPECT_EQ(maskedForReport(cText), cText);
}

}  // namespace
}  // namespace ws
