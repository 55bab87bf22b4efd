/*
 * Renders diagnosis results as text: single lines for people and one JSON document for programs.
 * Small formatters for times, numbers and lists serve the larger ones, and texts such as errors,
 * realms and content types are flattened to one line and cut to a length. Masking is a separate
 * step: secrets are added first, then a text is passed through scrub, which none of the formatters
 * here calls.
 */
#include "tools/diagnosis_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "values/value_map.h"

namespace ws {

void Secrets::add(const std::string& cSecret) {
  // An empty secret would match without moving the search in scrub forward, and its loop would not
  // end.
  if (!cSecret.empty()) aSecrets.push_back(cSecret);
}

std::string Secrets::scrub(std::string cText) const {
  for (const std::string& cSecret : aSecrets) {
    std::string cClean;
    std::size_t nFrom = 0;
    // Matches are replaced in a new text while the search goes on in the old one, so an inserted
    // "(secret)" is not searched again for the same secret. With the secret ab, "x=ab;ab" becomes
    // "x=(secret);(secret)".
    for (auto nAt = cText.find(cSecret); nAt != std::string::npos;
         nAt = cText.find(cSecret, nFrom)) {
      cClean.append(cText, nFrom, nAt - nFrom).append("(secret)");
      nFrom = nAt + cSecret.size();
    }
    cText = cClean.append(cText, nFrom, std::string::npos);
  }
  return cText;
}

std::string oneLine(const std::string& cText, std::size_t nMost) {
  std::string cLine;
  cLine.reserve(std::min(cText.size(), nMost));
  for (const char c : cText) {
    const auto u = static_cast<unsigned char>(c);
    cLine += u < 0x20 || u == 0x7f ? ' ' : c;
  }
  if (cLine.size() <= nMost) return cLine;
  std::size_t nCut = nMost;
  // Keeps a UTF-8 character whole: while the byte at the cut is a continuation byte, the cut moves
  // back. "año" cut at 2 bytes falls inside the ñ, so the result is "a…". The ellipsis comes on
  // top of nMost.
  while (nCut > 0 && (static_cast<unsigned char>(cLine[nCut]) & 0xC0) == 0x80)
    --nCut;
  return cLine.substr(0, nCut) + "…";
}

std::string joined(const std::vector<std::string>& aParts, const std::string& cBetween) {
  // The separator waits until the text is not empty, so empty parts at the front leave none.
  std::string cText;
  for (const std::string& cPart : aParts)
    cText += (cText.empty() ? "" : cBetween) + cPart;
  return cText;
}

std::string groupedNumber(std::uint64_t nValue) {
  const std::string cDigits = std::to_string(nValue);
  std::string cGrouped;
  for (std::size_t n = 0; n < cDigits.size(); ++n) {
    // A comma goes in where a multiple of three digits remains: 1234567 gets one before the 2 and
    // one before the 5.
    if (n > 0 && (cDigits.size() - n) % 3 == 0) cGrouped += ',';
    cGrouped += cDigits[n];
  }
  return cGrouped;
}

std::string millisecondsText(double nMs) {
  char aText[32];
  // Below 10 ms one decimal is kept: 3.14 gives "3.1 ms", while 12.4 gives "12 ms".
  std::snprintf(aText, sizeof aText, nMs < 10 ? "%.1f ms" : "%.0f ms", nMs);
  return aText;
}

std::string secondsOf(double nMs) {
  char aText[32];
  std::snprintf(aText, sizeof aText, "%.2f s", nMs / 1000.0);
  return aText;
}

std::string realmOf(const std::string& cChallenge) {
  const auto nAt = cChallenge.find("realm=\"");
  if (nAt == std::string::npos) return {};
  // The 7 skips the word realm, the equals sign and the opening quote. In Basic realm="Facturas"
  // the match is at 6 and the closing quote at 21, so 8 characters are taken; without a closing
  // quote the rest of the text is.
  const auto nEnd = cChallenge.find('"', nAt + 7);
  return oneLine(cChallenge.substr(nAt + 7, nEnd == std::string::npos ? nEnd : nEnd - nAt - 7),
                 200);
}

std::string messageOf(const Value& hReply) {
  if (!hReply.isMap()) return {};
  const Value* pMessage = hReply.mapRef().find("mensaje");
  return pMessage && pMessage->isString() ? oneLine(std::string(pMessage->str()), 200) : "";
}

std::string stepLine(const DiagnosisStep& step) {
  // The buffer holds the aligned columns; the detail is added afterwards as a string, so its
  // length is not bound by the buffer.
  char aHead[64];
  std::snprintf(aHead, sizeof aHead, "%-15s %-4s %9s  ", step.cStep.c_str(),
                step.lOk ? "ok" : "FAIL", millisecondsText(step.nMs).c_str());
  return aHead + step.cDetail;
}

namespace {

nlohmann::ordered_json msOrNull(double nMs) {
  // A negative time means there is no measurement; null keeps it from being read as a duration.
  return nMs < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(nMs);
}

nlohmann::ordered_json stackJson(const StackOutcome& outcome) {
  nlohmann::ordered_json stack = {
      {"answered", outcome.lAnswered}, {"total_ms", outcome.nTotalMs}, {"bytes", outcome.nBytes}};
  stack["timings"] = {{"dns_ms", msOrNull(outcome.nDnsMs)},
                      {"connect_ms", msOrNull(outcome.nConnectMs)},
                      {"tls_ms", msOrNull(outcome.nTlsMs)},
                      {"first_byte_ms", msOrNull(outcome.nFirstByteMs)},
                      {"total_ms", outcome.nTotalMs}};
  stack["status"] = outcome.nStatus > 0 ? nlohmann::ordered_json(outcome.nStatus)
                                        : nlohmann::ordered_json(nullptr);
  stack["head_received"] = outcome.lHeadReceived;
  stack["announced_bytes"] = outcome.nAnnouncedBytes < 0
                                 ? nlohmann::ordered_json(nullptr)
                                 : nlohmann::ordered_json(outcome.nAnnouncedBytes);
  stack["first_byte_ms"] = msOrNull(outcome.nFirstByteMs);
  // A failed stack ends here with its fault and error; content type, hash and byte-order mark are
  // written for an answer.
  if (!outcome.lAnswered) {
    stack["fault"] = faultName(outcome.eFault);
    stack["error"] = oneLine(outcome.cError);
    return stack;
  }
  stack["content_type"] = oneLine(outcome.cContentType, 200);
  stack["sha256"] = outcome.cSha256;
  stack["byte_order_mark"] = outcome.lByteOrderMark;
  if (!outcome.cLocation.empty()) stack["location"] = oneLine(outcome.cLocation, 200);
  return stack;
}

}  // namespace

std::string reportJson(const DiagnosisReport& report) {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const DiagnosisStep& step : report.aSteps)
    steps.push_back(
        {{"step", step.cStep}, {"ok", step.lOk}, {"ms", step.nMs}, {"detail", step.cDetail}});
  nlohmann::ordered_json stacks = nlohmann::ordered_json::object();
  // Keyed by stack name, so a second outcome with the same name would replace the first.
  for (const StackOutcome& outcome : report.aStacks)
    stacks[outcome.cStack] = stackJson(outcome);
  nlohmann::ordered_json certificate = nullptr;
  if (report.certificate)
    certificate = {{"not_after", report.certificate->cNotAfter},
                   {"days_left", report.certificate->nDaysLeft}};
  const nlohmann::ordered_json out = {
      {"ok", report.lOk},
      {"state", stateName(report.eState)},
      {"verdict", report.cVerdict},
      {"failed_step", report.cFailedStep.empty() ? nlohmann::ordered_json(nullptr)
                                                 : nlohmann::ordered_json(report.cFailedStep)},
      {"steps", steps},
      {"stacks", stacks},
      {"same_answer", report.lSameAnswer},
      {"certificate", certificate},
      {"warnings", report.aWarnings},
      {"shape_drift", report.drift ? nlohmann::ordered_json{{"gone", report.drift->aGone},
                                                            {"new", report.drift->aNew},
                                                            {"changed", report.drift->aChanged}}
                                   : nlohmann::ordered_json(nullptr)}};
  // Server texts need not be UTF-8; a byte that is not becomes U+FFFD.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ws
