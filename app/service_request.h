#pragma once

#include <string>
#include <vector>

#include "app/settings.h"
#include "values/date.h"
#include "values/value.h"

namespace ws {

// The invoicing service's endpoint, fixed at build time by the CMake cache
// variable WSCHECK_ENDPOINT and compiled into each executable from
// app/build_constants.cpp; nothing changes it at run time.
std::string serviceEndpoint();

// A year in the picture "9999": right-aligned in four columns.
std::string yearText(int nYear);

// One header of the automation query, set by name and value.
struct HeaderField {
  std::string cName;
  std::string cValue;
};

// What one query sends. Built in two steps: the endpoint and the year before
// the connectivity probe, the account, token and body after it. PASS, CBAS64,
// ENVIAR and the authorization header carry the secret: nothing logs, prints
// or shows them.
struct ServiceRequest {
  std::string CENDPOINT;
  std::string CYEAR;
  std::string USER;
  std::string PASS;
  Value HFIELDS;  // map "ano", "usua", "pass" in that order
  std::string ENVIAR;
  std::string CBAS64;
};

// The first step: CENDPOINT and CYEAR for the local date given.
ServiceRequest beginServiceRequest(const CalendarDate& today);
// The second step: USER, PASS, HFIELDS, the body ENVIAR and the token CBAS64.
void completeServiceRequest(ServiceRequest& request, const ServiceAccount& account);

// The automation query's headers, in its order and letter case:
// cache-control, content-type, authorization.
std::vector<HeaderField> automationHeaders(const ServiceRequest& request);
// The libcurl query's complete header lines, in its order:
// Authorization, Content-Type, cache-control.
std::vector<std::string> curlHeaderLines(const ServiceRequest& request);

}  // namespace ws
