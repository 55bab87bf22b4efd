#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors/elapsed_time.h"
#include "errors/report_facts.h"
#include "runtime/error_record.h"

namespace ws {

// The call-stack levels the report walks, counted from the handler.
inline constexpr int kFirstReportedLevel = 2;
inline constexpr int kLastReportedLevel = 73;

// What the report shows in place of a secret's value, and of an
// Authorization header value among a failed operation's arguments.
inline constexpr std::string_view kSecretMarker = "********";

// Everything one report is built from.
struct ReportInput {
  const ErrorRecord& oError;
  std::vector<FrameFacts> aFrames;  // levels kFirstReportedLevel on, outward
  LocalMoment start;
  LocalMoment now;
  ApplicationFacts application;
  MachineFacts machine;
  RuntimeFacts runtime;
};

// The report text (the program's bytes, CR LF line ends) and the two pieces
// of it that the error dialog shows.
struct ErrorReport {
  std::string cText;
  std::string cDescriptionLine;          // "   Error description: ..." with its CR LF
  std::vector<std::string> aStackLines;  // the "Called from:" lines, without line ends
};

ErrorReport buildErrorReport(const ReportInput& input);

// A file size through the picture "9,999,999": seven digit places, commas
// between groups, blanks for leading places; '*' in every place from
// 10,000,000 bytes on.
std::string sizePicture(std::uint64_t nBytes);

}  // namespace ws
