#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "tools/diagnosis.h"

namespace ws {

// What libcurl tells of a finished transfer, read the same way by the libcurl
// stack of either build.

// A header of the answer; empty when it had none.
std::string curlHeaderValue(CURL* pEasy, const char* cName);
// A phase's end in milliseconds from the start; below 0 when not reached.
double curlPhaseMs(CURL* pEasy, CURLINFO eInfo);
// A figure libcurl keeps as curl_off_t; -1 when it has none.
std::int64_t curlInfoNumber(CURL* pEasy, CURLINFO eInfo);

// The phases' ends, the status, whether the head came and the length it
// announced.
void readCurlArrival(CURL* pEasy, StackOutcome& outcome);
// The content type and the headers a diagnosis names: Location,
// WWW-Authenticate and Date.
void readCurlAnswerHeaders(CURL* pEasy, StackOutcome& outcome);

// The fault of a failed transfer, from libcurl's code, the rule of the
// transport policy that stopped it (empty when none did) and what had
// arrived by then; lLimited when a bound on the run limited the transfer.
StackFault curlFault(int nCode, const std::string& cProblem, const StackOutcome& outcome,
                     bool lLimited);

}  // namespace ws
