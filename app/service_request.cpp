/*
 * Turns the date and the service account into the text that the queries send. beginServiceRequest
 * must come first, because completeServiceRequest copies CYEAR into the body; the header builders
 * need the finished CBAS64 and come last. Both take the token through basicCredentials, so the two
 * header forms carry the same credentials.
 */
#include "app/service_request.h"

#include <cstdio>

#include "errors/report_secrets.h"
#include "json/base64.h"
#include "json/json_writer.h"
#include "values/value_map.h"

namespace ws {

namespace {

constexpr const char* kCacheControl = "no-cache";
constexpr const char* kContentType = "application/json";

std::string basicCredentials(const ServiceRequest& request) {
  return "Basic " + request.CBAS64;
}

}  // namespace

std::string yearText(int nYear) {
  // Four columns hold -999 to 9999, so a year outside that range shows as asterisks: 987 gives "
  // 987", 10000 gives "****".
  if (nYear > 9999 || nYear < -999) return "****";
  char text[8];
  std::snprintf(text, sizeof text, "%4d", nYear);
  return text;
}

ServiceRequest beginServiceRequest(const CalendarDate& today) {
  ServiceRequest request;
  request.CENDPOINT = serviceEndpoint();
  request.CYEAR = yearText(today.nYear);
  return request;
}

void completeServiceRequest(ServiceRequest& request, const ServiceAccount& account) {
  request.USER = account.cUser;
  request.PASS = account.cPassword;
  // The token is base64 of user, colon and password: "ab" and "cd" give "YWI6Y2Q=".
  request.CBAS64 = base64Encode(request.USER + ":" + request.PASS);
  request.HFIELDS = Value::map();
  ValueMap& fields = request.HFIELDS.mapRef();
  fields.assign("ano", Value::string(request.CYEAR));
  fields.assign("usua", Value::string(request.USER));
  fields.assign("pass", Value::string(request.PASS));
  request.ENVIAR = writeJson(request.HFIELDS);
  // Whatever a report shows (the body, a header list, a URL), it shows none
  // of these, in the forms they travel in.
  const std::string cPassJson = writeJson(Value::string(request.PASS));
  // The substr drops the two quotes that writeJson puts round a string, leaving the password as it
  // stands escaped inside the body.
  for (const std::string& cSecret : {request.PASS, cPassJson.substr(1, cPassJson.size() - 2),
                                     request.USER + ":" + request.PASS, request.CBAS64})
    registerReportSecret(cSecret);
}

std::vector<HeaderField> automationHeaders(const ServiceRequest& request) {
  return {{"cache-control", kCacheControl},
          {"content-type", kContentType},
          {"authorization", basicCredentials(request)}};
}

std::vector<std::string> curlHeaderLines(const ServiceRequest& request) {
  return {"Authorization: " + basicCredentials(request),
          std::string("Content-Type: ") + kContentType,
          std::string("cache-control: ") + kCacheControl};
}

}  // namespace ws
