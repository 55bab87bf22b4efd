#include "app/service_request.h"

#include <gtest/gtest.h>

#include "json/base64.h"
#include "json/json_reader.h"
#include "values/value_map.h"

namespace ws {
namespace {

const ServiceAccount kAccount{"qorvendatix", "PwcKuraBin"};

ServiceRequest requestFor(int nYear, const ServiceAccount& account = kAccount) {
  ServiceRequest request = beginServiceRequest({nYear, 3, 7});
  completeServiceRequest(request, account);
  return request;
}

TEST(ServiceRequest, endpointIsHttpsToTheServicePath) {
  const ServiceRequest request = beginServiceRequest({2026, 1, 1});
  EXPECT_EQ(request.CENDPOINT, serviceEndpoint());
  EXPECT_TRUE(request.CENDPOINT.starts_with("https://"));
  EXPECT_TRUE(request.CENDPOINT.ends_with("/factura/ws_msvc.php"));
  EXPECT_EQ(request.CENDPOINT.find_first_of("?#"), std::string::npos);
  EXPECT_TRUE(request.USER.empty());  // the account comes only after the probe
}

TEST(ServiceRequest, yearTextIsRightAlignedInFourColumns) {
  EXPECT_EQ(yearText(2026), "2026");
  EXPECT_EQ(yearText(1999), "1999");
  EXPECT_EQ(yearText(999), " 999");
  EXPECT_EQ(beginServiceRequest(today()).CYEAR, std::to_string(today().nYear));
}

TEST(ServiceRequest, bodyIsTheCompactFieldMapInOrder) {
  const ServiceRequest request = requestFor(2026);
  EXPECT_EQ(request.ENVIAR, R"({"ano":"2026","usua":"qorvendatix","pass":"PwcKuraBin"})");
  EXPECT_TRUE(request.ENVIAR.starts_with(R"({"ano":"2026",)"));
  const ValueMap& fields = request.HFIELDS.mapRef();
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields.keyAt(0), "ano");
  EXPECT_EQ(fields.keyAt(1), "usua");
  EXPECT_EQ(fields.keyAt(2), "pass");
}

TEST(ServiceRequest, bodyEscapesCredentialsAndHasNoBlankOrLineEnd) {
  EXPECT_EQ(requestFor(2026).ENVIAR.find_first_of(" \r\n"), std::string::npos);
  const ServiceRequest request = requestFor(2026, {"a\"b\\c", "p\tq\nr\x82"});
  EXPECT_EQ(request.ENVIAR,
            "{\"ano\":\"2026\",\"usua\":\"a\\\"b\\\\c\",\"pass\":\"p\\tq\\nr\x82\"}");
  EXPECT_EQ(request.ENVIAR.find_first_of(" \r\n"), std::string::npos);
  const Value back = readJson(request.ENVIAR);
  EXPECT_EQ(back.mapRef().find("usua")->str(), "a\"b\\c");
  EXPECT_EQ(back.mapRef().find("pass")->str(), "p\tq\nr\x82");
}

TEST(ServiceRequest, basicTokenIsBase64OfUserColonPassword) {
  const ServiceRequest request = requestFor(2026);
  EXPECT_EQ(request.CBAS64, "cW9ydmVuZGF0aXg6UHdjS3VyYUJpbg==");
  const std::string longUser(200, 'u');
  const ServiceRequest longRequest = requestFor(2026, {longUser, "x"});
  EXPECT_EQ(longRequest.CBAS64, base64Encode(longUser + ":x"));
  EXPECT_EQ(longRequest.CBAS64.find_first_of("\r\n"), std::string::npos);
}

TEST(ServiceRequest, eachQueryHasItsOwnHeaderOrderAndCase) {
  const ServiceRequest request = requestFor(2026);
  const auto fields = automationHeaders(request);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].cName, "cache-control");
  EXPECT_EQ(fields[0].cValue, "no-cache");
  EXPECT_EQ(fields[1].cName, "content-type");
  EXPECT_EQ(fields[1].cValue, "application/json");
  EXPECT_EQ(fields[2].cName, "authorization");
  EXPECT_EQ(fields[2].cValue, "Basic cW9ydmVuZGF0aXg6UHdjS3VyYUJpbg==");

  EXPECT_EQ(
      curlHeaderLines(request),
      (std::vector<std::string>{"Authorization: Basic cW9ydmVuZGF0aXg6UHdjS3VyYUJpbg==",
                                "Content-Type: application/json", "cache-control: no-cache"}));
}

}  // namespace
}  // namespace ws
