#pragma once

#include <chrono>
#include <optional>

#include "app/service_request.h"
#include "tools/diagnosis.h"

namespace ws {

// The service request sent once through libcurl, set up exactly as the
// libcurl query sets it up, with what libcurl tells of the answer. A limit
// bounds the whole transfer besides the stall rule.
StackOutcome sendOverCurl(const ServiceRequest& request,
                          std::optional<std::chrono::milliseconds> nLimit = std::nullopt);
// The service request sent once through the request object's exchange, with
// the headers, body and method the automation query gives the object.
// Needs the application object. A deadline bounds the exchange besides the
// stall rule. On Windows the object is the system's, driven by late binding:
// it is not given the credentials when the endpoint answers a request
// without them with a redirect, since it would follow it; the system's own
// time-outs bound it, not the deadline.
StackOutcome sendOverRequestObject(
    const ServiceRequest& request,
    std::optional<std::chrono::steady_clock::time_point> tDeadline = std::nullopt);

}  // namespace ws
