/*
 * Reduces a decoded reply to a map from path to kinds, stores that map as JSON text, and compares
 * two such maps. A walk gathers a set of kinds per path and joins each set into one text at the
 * end; saving, reading back and comparing work on that joined form. The cut flag travels with the
 * shape through the text form, and the comparison uses it to hold back paths that a capped walk
 * may have missed.
 */
#include "tools/diagnosis_shape.h"

#include <nlohmann/json.hpp>
#include <set>

#include "tools/diagnosis_text.h"
#include "values/value_array.h"
#include "values/value_map.h"

namespace ws {

namespace {

// A reply with keys that never repeat would make a baseline as large as
// itself; past this many paths the shape stops growing.
constexpr std::size_t kMostPaths = 4096;

const char* kindName(const Value& uValue) {
  if (uValue.isMap()) return "map";
  if (uValue.isArray()) return "array";
  if (uValue.isNil()) return "nothing";
  if (uValue.isString()) return "text";
  if (uValue.isNumber()) return "number";
  if (uValue.isLogical()) return "logical";
  return "value";
}

class ShapeWalk {
 public:
  // A refused path ends the descent there. An array of 1 and "a" notes "$" as array and "$[]" as
  // both number and text; an empty array adds no "[]" path.
  void walk(const Value& uValue, const std::string& cPath) {
    if (!note(cPath, kindName(uValue))) return;
    if (uValue.isMap()) {
      const ValueMap& map = uValue.mapRef();
      for (std::size_t n = 0; n < map.size(); ++n)
        walk(map.valueAt(n), cPath + "." + std::string(map.keyAt(n)));
    } else if (uValue.isArray()) {
      for (const Value& uItem : uValue.items())
        walk(uItem, cPath + "[]");
    }
  }

  // Moves the shape out, so a walk is finished once. The sets are sorted, so kinds join in the
  // same order whichever item came first.
  ReplyShape finish() {
    for (auto& [cPath, kinds] : found)
      shape.kinds[cPath] = joined(std::vector<std::string>(kinds.begin(), kinds.end()), "|");
    return std::move(shape);
  }

 private:
  bool note(const std::string& cPath, const char* cKind) {
    auto it = found.find(cPath);
    if (it == found.end()) {
      // At the cap a known path still gathers kinds; a new one is refused and marks the shape as
      // cut.
      if (found.size() >= kMostPaths) {
        shape.lCut = true;
        return false;
      }
      it = found.emplace(cPath, std::set<std::string>{}).first;
    }
    it->second.insert(cKind);
    return true;
  }

  std::map<std::string, std::set<std::string>> found;
  ReplyShape shape;
};

std::string listed(const std::vector<std::string>& aPaths) {
  constexpr std::size_t kShown = 12;
  std::vector<std::string> aShown(aPaths.begin(), aPaths.begin() + std::min(aPaths.size(), kShown));
  // Of 15 paths, 12 are listed, followed by "… 3 more".
  if (aPaths.size() > kShown)
    aShown.push_back("… " + std::to_string(aPaths.size() - kShown) + " more");
  return joined(aShown, ", ");
}

}  // namespace

ReplyShape replyShape(const Value& hReply) {
  ShapeWalk walk;
  walk.walk(hReply, "$");
  return walk.finish();
}

std::string shapeText(const ReplyShape& shape) {
  // Filled from a sorted map and kept in insertion order, so equal shapes give equal text.
  nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
  for (const auto& [cPath, cKinds] : shape.kinds)
    kinds[cPath] = cKinds;
  const nlohmann::ordered_json out = {
      {"wsdiag_reply_shape", 1}, {"cut", shape.lCut}, {"paths", kinds}};
  return out.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::optional<ReplyShape> readShapeText(std::string_view cText, std::string& cWhy) {
  const nlohmann::json parsed = nlohmann::json::parse(cText.begin(), cText.end(), nullptr, false);
  // The object test must come before value(), which throws on JSON that is not an object. The
  // parse is told not to throw and gives a discarded value instead.
  if (parsed.is_discarded() || !parsed.is_object() || parsed.value("wsdiag_reply_shape", 0) != 1 ||
      !parsed.contains("paths") || !parsed.at("paths").is_object()) {
    cWhy = "it is not a reply shape saved by wsdiag";
    return std::nullopt;
  }
  ReplyShape shape;
  shape.lCut = parsed.value("cut", false);
  for (const auto& [cPath, kinds] : parsed.at("paths").items()) {
    if (!kinds.is_string()) {
      cWhy = "the kinds of " + oneLine(cPath, 200) + " are not a text";
      return std::nullopt;
    }
    shape.kinds[cPath] = kinds.get<std::string>();
  }
  return shape;
}

ShapeDrift shapeDrift(const ReplyShape& baseline, const ReplyShape& now) {
  ShapeDrift drift;
  for (const auto& [cPath, cKinds] : baseline.kinds) {
    const auto it = now.kinds.find(cPath);
    if (it == now.kinds.end()) {
      // A shape cut short may simply not have reached the path.
      if (!now.lCut) drift.aGone.push_back(cPath);
    } else if (it->second != cKinds) {
      drift.aChanged.push_back(cPath + ": " + cKinds + " → " + it->second);
    }
  }
  // A path missing from a cut baseline may have been dropped by the cap, so it is not called new.
  // Changed kinds are reported even when a shape is cut.
  if (!baseline.lCut)
    for (const auto& [cPath, cKinds] : now.kinds)
      if (!baseline.kinds.contains(cPath)) drift.aNew.push_back(cPath);
  return drift;
}

std::string driftText(const ShapeDrift& drift) {
  std::vector<std::string> aParts;
  if (!drift.aGone.empty()) aParts.push_back("gone " + listed(drift.aGone));
  if (!drift.aNew.empty()) aParts.push_back("new " + listed(drift.aNew));
  if (!drift.aChanged.empty()) aParts.push_back("kind changed " + listed(drift.aChanged));
  return joined(aParts, "; ");
}

}  // namespace ws
