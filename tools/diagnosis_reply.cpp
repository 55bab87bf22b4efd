/*
 * Judges a reply body as JSON and describes the value decoded from it. The body goes through two
 * readers, one giving the value and the other the place of a fault. The decoded tree can then be
 * summed up in one line, searched for its main array, or compared with another tree. No state is
 * kept between calls, and the charset helper works on a header text alone.
 */
#include "tools/diagnosis_reply.h"

#include <algorithm>
#include <cctype>

#include "json/json_reader.h"
#include "tools/strict_json.h"
#include "values/value_array.h"
#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {

namespace {

std::string kindOf(const Value& uValue) {
  if (uValue.isMap()) return "map of " + std::to_string(uValue.mapRef().size());
  if (uValue.isArray()) return "array of " + std::to_string(uValue.items().size());
  if (uValue.isNil()) return "nothing";
  if (uValue.isString()) return "text";
  if (uValue.isNumber()) return "number";
  if (uValue.isLogical()) return "logical";
  return "value";
}

// Walks both trees in step, depth first, and stops at the first mismatch. Map keys are compared by
// position as well as by name, so keys a, b against b, a differ at "$.a".
std::optional<std::string> differenceAt(const Value& a, const Value& b, const std::string& cPath) {
  if (a.isMap() != b.isMap() || a.isArray() != b.isArray()) return cPath;
  if (a.isMap()) {
    const ValueMap& mapA = a.mapRef();
    const ValueMap& mapB = b.mapRef();
    const std::size_t nCommon = std::min(mapA.size(), mapB.size());
    for (std::size_t n = 0; n < nCommon; ++n) {
      const std::string cKeyPath = cPath + "." + std::string(mapA.keyAt(n));
      if (mapA.keyAt(n) != mapB.keyAt(n)) return cKeyPath;
      if (auto cAt = differenceAt(mapA.valueAt(n), mapB.valueAt(n), cKeyPath)) return cAt;
    }
    // The common part matched, so the first extra key of the longer map is the difference: a
    // against a, b gives "$.b".
    if (mapA.size() != mapB.size())
      return cPath + "." + std::string((mapA.size() > nCommon ? mapA : mapB).keyAt(nCommon));
    return std::nullopt;
  }
  if (a.isArray()) {
    const ValueArray& aA = a.items();
    const ValueArray& aB = b.items();
    const std::size_t nCommon = std::min(aA.size(), aB.size());
    for (std::size_t n = 0; n < nCommon; ++n)
      if (auto cAt = differenceAt(aA[n], aB[n], cPath + "[" + std::to_string(n) + "]")) return cAt;
    if (aA.size() != aB.size()) return cPath + "[" + std::to_string(nCommon) + "]";
    return std::nullopt;
  }
  // The type letters must agree too, so two values with the same text form but different types
  // still differ.
  if (a.typeLetter() != b.typeLetter() || VALUETOEXP(a) != VALUETOEXP(b)) return cPath;
  return std::nullopt;
}

}  // namespace

ReplyReading readReply(std::string_view cBody) {
  ReplyReading reading;
  reading.hReply = readJson(cBody);
  // The program's reader keeps what it read before a fault; a strict reader
  // tells where the fault is.
  // Text after the value is left alone by both; a body past the strict
  // reader's size is judged by the program's reader alone.
  if (const std::optional<StrictJsonFault> fault = strictJsonFault(cBody))
    reading.cWhere = "reading stopped at byte " + std::to_string(fault->nOffset) + " of " +
                     std::to_string(cBody.size()) + ": " + fault->cReason;
  else
    reading.lWhole = !reading.hReply.isNil();
  // A nil value without a strict fault is not whole either, and cWhere must still give a reason.
  if (!reading.lWhole && reading.cWhere.empty()) reading.cWhere = "no JSON value in it";
  return reading;
}

// A map with the keys ok and facturas, the latter an array of 3, reads "map of 2 keys: ok,
// facturas[3]". Past 8 keys the rest become an ellipsis.
std::string shapeSummary(const Value& hReply) {
  std::string cShape = kindOf(hReply);
  if (!hReply.isMap()) return cShape;
  const ValueMap& map = hReply.mapRef();
  cShape += map.size() == 1 ? " key" : " keys";
  constexpr std::size_t kShown = 8;
  for (std::size_t n = 0; n < map.size() && n < kShown; ++n) {
    cShape += (n ? ", " : ": ") + std::string(map.keyAt(n));
    const Value& uValue = map.valueAt(n);
    if (uValue.isArray()) cShape += "[" + std::to_string(uValue.items().size()) + "]";
    if (uValue.isMap()) cShape += "{" + std::to_string(uValue.mapRef().size()) + "}";
  }
  if (map.size() > kShown) cShape += ", …";
  return cShape;
}

MainArray mainArray(const Value& hReply) {
  if (hReply.isArray()) return {{}, hReply.items().size()};
  MainArray found;
  bool lOfRecords = false;
  if (!hReply.isMap()) return found;
  const ValueMap& map = hReply.mapRef();
  for (std::size_t n = 0; n < map.size(); ++n) {
    const Value& uValue = map.valueAt(n);
    if (!uValue.isArray()) continue;
    const ValueArray& aItems = uValue.items();
    // The first item alone decides whether an array counts as records; an empty array does not.
    const bool lRecords = !aItems.empty() && aItems[0].isMap();
    // Records win over any other array; among equals, the longest.
    if ((lRecords && !lOfRecords) ||
        (lRecords == lOfRecords && (found.cKey.empty() || aItems.size() > found.nRecords))) {
      // Take errores empty, facturas with 2 maps and codigos with 9 numbers: errores is taken
      // first, facturas replaces it as records, and codigos loses despite its length. A tie keeps
      // the earlier key.
      found = {std::string(map.keyAt(n)), aItems.size()};
      lOfRecords = lRecords;
    }
  }
  return found;
}

std::optional<std::string> firstDifference(const Value& a, const Value& b) {
  return differenceAt(a, b, "$");
}

std::string charsetOf(const std::string& cContentType) {
  std::string cLower = cContentType;
  std::transform(cLower.begin(), cLower.end(), cLower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto nAt = cLower.find("charset=");
  if (nAt == std::string::npos) return {};
  // The 8 is the length of "charset=". A value such as "UTF-8" in quotes, followed by a semicolon,
  // is cut there and then loses its quotes, giving utf-8.
  std::string cName = cLower.substr(nAt + 8);
  cName = cName.substr(0, cName.find_first_of("; "));
  std::erase(cName, '"');
  return cName;
}

}  // namespace ws
