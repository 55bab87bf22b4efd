#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// One HTTP request as the test service received it: header lines are kept
// verbatim and in the order they came on the wire.
struct RecordedRequest {
  std::string cMethod;
  std::string cTarget;
  std::string cVersion;
  std::vector<std::string> aHeaderLines;
  std::string cBody;

  // The value of the first header of that name (any letter case), without
  // the spaces around it.
  std::optional<std::string> header(std::string_view cName) const;
  // How many header lines carry that name (any letter case).
  int headerCount(std::string_view cName) const;
  // The position of a header line exactly as it came on the wire, or -1.
  std::ptrdiff_t lineIndex(std::string_view cLine) const;
};

// Reads the request line and header lines of cHead (everything before the
// empty line, without it). Nothing when the head is malformed.
std::optional<RecordedRequest> parseRequestHead(std::string_view cHead);

}  // namespace ws
