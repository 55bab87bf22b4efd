#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/diagnosis.h"
#include "values/value.h"

namespace ws {

// The texts that must never be shown (the password, the Basic token, the
// request body), and the scrubbing every shown text goes through, so that
// nothing a server echoes back can show them either.
class Secrets {
 public:
  void add(const std::string& cSecret);
  std::string scrub(std::string cText) const;

 private:
  std::vector<std::string> aSecrets;
};

// A text on one line: control characters become blanks, and a long text is
// cut at a character boundary with "…". Server texts pass through it.
std::string oneLine(const std::string& cText, std::size_t nMost = 2000);
std::string joined(const std::vector<std::string>& aParts, const std::string& cBetween);
// "148,265"
std::string groupedNumber(std::uint64_t nValue);
// "12 ms", "0.4 ms"
std::string millisecondsText(double nMs);
// "0.42 s"
std::string secondsOf(double nMs);
// The realm of a WWW-Authenticate challenge; empty when it names none.
std::string realmOf(const std::string& cChallenge);
// The "mensaje" text of a service reply, on one line; empty when it has none.
std::string messageOf(const Value& hReply);

// A finished step as the tool prints it: step, ok/fail, time, detail.
std::string stepLine(const DiagnosisStep& step);
// The report as one JSON object.
std::string reportJson(const DiagnosisReport& report);

}  // namespace ws
