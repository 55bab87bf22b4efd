#pragma once

#include "app/service_request.h"
#include "tools/diagnosis.h"

namespace ws {

// The service request sent once through libcurl, set up exactly as the
// libcurl query sets it up, with what libcurl tells of the answer.
StackOutcome sendOverCurl(const ServiceRequest& request);
// The service request sent once through the request object's exchange, with
// the headers, body and method the automation query gives the object.
// Needs the application object.
StackOutcome sendOverRequestObject(const ServiceRequest& request);

}  // namespace ws
