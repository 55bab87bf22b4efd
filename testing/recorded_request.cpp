/*
 * Turns the raw head of an HTTP request into a RecordedRequest and answers lookups on its header
 * lines. parseRequestHead() cuts the head into views, checks them and copies the text, so the
 * result does not depend on the caller's buffer. It admits only header lines with a colon after at
 * least one character, and header() relies on that when it cuts the name from the value. cBody
 * stays empty here.
 */
#include "testing/recorded_request.h"

#include <strings.h>

#include <algorithm>

namespace ws {
namespace {

std::string_view trimmed(std::string_view cText) {
  const auto nFirst = cText.find_first_not_of(" \t");
  if (nFirst == std::string_view::npos) return {};
  const auto nLast = cText.find_last_not_of(" \t");
  return cText.substr(nFirst, nLast - nFirst + 1);
}

bool sameName(std::string_view cA, std::string_view cB) {
  return cA.size() == cB.size() && strncasecmp(cA.data(), cB.data(), cA.size()) == 0;
}

// A closing CRLF adds no empty last line, since nothing is left after it: "A\r\nB\r\n" gives A and
// B. An empty line in the middle is kept, and parseRequestHead() then rejects it for lacking a
// colon.
std::vector<std::string_view> splitLines(std::string_view cHead) {
  std::vector<std::string_view> aLines;
  while (!cHead.empty()) {
    const auto nEnd = cHead.find("\r\n");
    aLines.push_back(cHead.substr(0, nEnd));
    if (nEnd == std::string_view::npos) break;
    cHead.remove_prefix(nEnd + 2);
  }
  return aLines;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view cName) const {
  for (const std::string& cLine : aHeaderLines) {
    const auto nColon = cLine.find(':');
    if (sameName(std::string_view(cLine).substr(0, nColon), cName))
      return std::string(trimmed(std::string_view(cLine).substr(nColon + 1)));
  }
  return std::nullopt;
}

std::ptrdiff_t RecordedRequest::lineIndex(std::string_view cLine) const {
  const auto found = std::find(aHeaderLines.begin(), aHeaderLines.end(), cLine);
  return found == aHeaderLines.end() ? -1 : found - aHeaderLines.begin();
}

int RecordedRequest::headerCount(std::string_view cName) const {
  int nCount = 0;
  for (const std::string& cLine : aHeaderLines)
    if (sameName(std::string_view(cLine).substr(0, cLine.find(':')), cName)) ++nCount;
  return nCount;
}

std::optional<RecordedRequest> parseRequestHead(std::string_view cHead) {
  const std::vector<std::string_view> aLines = splitLines(cHead);
  if (aLines.empty()) return std::nullopt;

  RecordedRequest request;
  const std::string_view cRequestLine = aLines.front();
  const auto nFirstSpace = cRequestLine.find(' ');
  const auto nLastSpace = cRequestLine.rfind(' ');
  // With a single space both searches find the same one, which leaves no room for a target.
  // Further spaces fall into the target: "GET /a b HTTP/1.1" gives "/a b".
  if (nFirstSpace == std::string_view::npos || nLastSpace == nFirstSpace) return std::nullopt;
  request.cMethod = cRequestLine.substr(0, nFirstSpace);
  request.cTarget = cRequestLine.substr(nFirstSpace + 1, nLastSpace - nFirstSpace - 1);
  request.cVersion = cRequestLine.substr(nLastSpace + 1);
  if (request.cMethod.empty() || request.cTarget.empty() || !request.cVersion.starts_with("HTTP/"))
    return std::nullopt;

  for (std::size_t nLine = 1; nLine < aLines.size(); ++nLine) {
    const auto nColon = aLines[nLine].find(':');
    if (nColon == std::string_view::npos || nColon == 0) return std::nullopt;
    request.aHeaderLines.emplace_back(aLines[nLine]);
  }
  return request;
}

}  // namespace ws
