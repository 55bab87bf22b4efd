#pragma once

#include <string>

#include "tools/diagnosis.h"

namespace ws {

// "libcurl" or "the request object"
std::string stackName(const StackOutcome& outcome);

// What arrived over a stack, for the step's detail: the status, whether the
// head came, the body's bytes against those announced, the first byte and
// the total time.
std::string arrivalText(const StackOutcome& outcome);

// Why a stack got no whole answer, in plain words from what arrived: never
// a text of the TLS or HTTP library, which stays in the step's detail.
std::string faultVerdict(const StackOutcome& outcome);

// "; warning: the local clock is N s ahead of the server's (Date: …)" when
// the server's Date header is more than 5 minutes off; empty otherwise.
std::string clockWarning(const std::string& cDate);

// A redirect's verdict, judged against the endpoint: wscheck follows none,
// so what helps is whether the target is the endpoint itself (a loop only
// the service can mend), another host or another place on the same one.
std::string redirectVerdict(const std::string& cEndpoint, const StackOutcome& outcome);

}  // namespace ws
