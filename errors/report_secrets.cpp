#include "errors/report_secrets.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "errors/error_report.h"
#include "runtime/module_statics.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

struct SecretList {
  std::mutex lock;
  std::vector<std::string> aTexts;  // longest first
};

SecretList& secrets() {
  static SecretList list;
  return list;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isTokenChar(char c) {
  return isWordChar(c) || c == '+' || c == '/' || c == '=' || c == '-' || c == '.' || c == '~';
}

// The first place at or after nFrom where cWord starts as a whole word, in
// any letter case; npos when there is none.
std::size_t findWord(std::string_view cText, std::string_view cWord, std::size_t nFrom) {
  for (std::size_t n = nFrom; n + cWord.size() <= cText.size(); ++n) {
    if (!equalIgnoringAsciiCase(cText.substr(n, cWord.size()), cWord)) continue;
    const bool lStarts = n == 0 || !isWordChar(cText[n - 1]);
    const bool lEnds = n + cWord.size() == cText.size() || !isWordChar(cText[n + cWord.size()]);
    if (lStarts && lEnds) return n;
  }
  return std::string_view::npos;
}

void replaceAll(std::string& cText, std::string_view cSecret) {
  for (auto n = cText.find(cSecret); n != std::string::npos;
       n = cText.find(cSecret, n + kSecretMarker.size()))
    cText.replace(n, cSecret.size(), kSecretMarker);
}

std::size_t skipBlanks(std::string_view cText, std::size_t n) {
  while (n < cText.size() && isBlank(cText[n]))
    ++n;
  return n;
}

// After an Authorization name: its closing quote, a separator (":", "=",
// "=>" or ","), then the value up to its closing quote or the line's end.
// The value's range, or nothing when no separator follows the name.
std::optional<std::pair<std::size_t, std::size_t>> headerValueAfter(std::string_view cText,
                                                                    std::size_t n) {
  if (n < cText.size() && (cText[n] == '"' || cText[n] == '\'')) ++n;
  n = skipBlanks(cText, n);
  if (n >= cText.size() || (cText[n] != ':' && cText[n] != '=' && cText[n] != ',')) return {};
  n += cText.substr(n, 2) == "=>" ? 2 : 1;
  n = skipBlanks(cText, n);
  if (n < cText.size() && (cText[n] == '"' || cText[n] == '\'')) ++n;
  std::size_t nEnd = n;
  while (nEnd < cText.size() &&
         std::string_view("\"'\r\n").find(cText[nEnd]) == std::string_view::npos)
    ++nEnd;
  if (nEnd == n) return {};
  return std::pair{n, nEnd};
}

void maskHeaderValues(std::string& cText) {
  constexpr std::string_view kName = "authorization";
  for (auto n = findWord(cText, kName, 0); n != std::string::npos;
       n = findWord(cText, kName, n + kName.size())) {
    if (const auto value = headerValueAfter(cText, n + kName.size()))
      cText.replace(value->first, value->second - value->first, kSecretMarker);
  }
}

void maskBasicTokens(std::string& cText) {
  constexpr std::string_view kScheme = "basic";
  for (auto n = findWord(cText, kScheme, 0); n != std::string::npos;
       n = findWord(cText, kScheme, n + kScheme.size())) {
    const std::size_t nToken = skipBlanks(cText, n + kScheme.size());
    if (nToken == n + kScheme.size()) continue;
    std::size_t nEnd = nToken;
    while (nEnd < cText.size() && isTokenChar(cText[nEnd]))
      ++nEnd;
    if (nEnd > nToken && std::string_view(cText).substr(nToken, nEnd - nToken) != kSecretMarker)
      cText.replace(nToken, nEnd - nToken, kSecretMarker);
  }
}

}  // namespace

void registerReportSecret(std::string_view cSecret) {
  if (cSecret.empty()) return;
  SecretList& list = secrets();
  const std::lock_guard guard(list.lock);
  if (std::find(list.aTexts.begin(), list.aTexts.end(), cSecret) != list.aTexts.end()) return;
  list.aTexts.emplace_back(cSecret);
  // A longer secret goes first, so that one holding another is masked whole.
  std::stable_sort(list.aTexts.begin(), list.aTexts.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void forgetReportSecrets() {
  SecretList& list = secrets();
  const std::lock_guard guard(list.lock);
  list.aTexts.clear();
}

std::string maskedForReport(std::string cText) {
  {
    SecretList& list = secrets();
    const std::lock_guard guard(list.lock);
    for (const std::string& cSecret : list.aTexts)
      replaceAll(cText, cSecret);
  }
  maskHeaderValues(cText);
  maskBasicTokens(cText);
  return cText;
}

namespace {
// This module's process-wide state, as the error report counts it: the texts reports never show.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
