/*
 * Adds up nodes, string sizes and numbers over a decoded tree, depth first, for four kinds of
 * tree. Each walkTree starts from zeroed totals and passes them by reference to the walk overload
 * for its type, which counts its node before it looks at the type and then recurses into the
 * children. Recursion is as deep as the data is nested, so deep nesting costs stack.
 */
#include "bench/tree_walks.h"

#include <QJsonArray>
#include <QJsonObject>

#include "values/value_map.h"

namespace ws::bench {

namespace {

void walk(const Value& v, WalkTotals& totals) {
  ++totals.nNodes;
  switch (v.type()) {
    case Value::Type::String:
      totals.nStringBytes += v.str().size();
      break;
    case Value::Type::Number:
      totals.nNumberSum += v.asDouble();
      break;
    case Value::Type::Array:
      if (v.hasNoBlockYet()) break;  // a read-only walk makes no blocks
      for (const Value& item : v.items())
        walk(item, totals);
      break;
    case Value::Type::Map:
      if (v.hasNoBlockYet()) break;
      for (const auto& entry : v.mapRef()) {
        // A key adds its size but is no node of its own: {"a": 1} gives 2 nodes, 1 string byte and
        // a sum of 1.
        totals.nStringBytes += entry.key.str().size();
        walk(entry.value, totals);
      }
      break;
    // Values of the remaining types add to nNodes only.
    default:
      break;
  }
}

void walk(const rapidjson::Value& v, WalkTotals& totals) {
  ++totals.nNodes;
  if (v.IsString()) {
    totals.nStringBytes += v.GetStringLength();
  } else if (v.IsNumber()) {
    totals.nNumberSum += v.GetDouble();
  } else if (v.IsArray()) {
    for (const auto& item : v.GetArray())
      walk(item, totals);
  } else if (v.IsObject()) {
    for (const auto& member : v.GetObject()) {
      totals.nStringBytes += member.name.GetStringLength();
      walk(member.value, totals);
    }
  }
}

void walk(const nlohmann::ordered_json& v, WalkTotals& totals) {
  ++totals.nNodes;
  if (v.is_string()) {
    // Taken by reference, so that measuring a string does not copy it.
    totals.nStringBytes += v.get_ref<const std::string&>().size();
  } else if (v.is_number()) {
    totals.nNumberSum += v.get<double>();
  } else if (v.is_array()) {
    for (const auto& item : v)
      walk(item, totals);
  } else if (v.is_object()) {
    for (const auto& [key, value] : v.items()) {
      totals.nStringBytes += key.size();
      walk(value, totals);
    }
  }
}

void walk(const QJsonValue& v, WalkTotals& totals) {
  ++totals.nNodes;
  if (v.isString()) {
    // QString counts UTF-16 units: "é" adds 1 here and 2 in a walk over UTF-8 text.
    totals.nStringBytes += static_cast<std::size_t>(v.toString().size());
  } else if (v.isDouble()) {
    totals.nNumberSum += v.toDouble();
  } else if (v.isArray()) {
    const QJsonArray array = v.toArray();
    for (const QJsonValue& item : array)
      walk(item, totals);
  } else if (v.isObject()) {
    // toObject returns a new object on each call, so begin and end have to come from this one
    // local.
    const QJsonObject object = v.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      totals.nStringBytes += static_cast<std::size_t>(it.key().size());
      walk(it.value(), totals);
    }
  }
}

}  // namespace

WalkTotals walkTree(const Value& uValue) {
  WalkTotals totals;
  walk(uValue, totals);
  return totals;
}
WalkTotals walkTree(const rapidjson::Value& value) {
  WalkTotals totals;
  walk(value, totals);
  return totals;
}
WalkTotals walkTree(const nlohmann::ordered_json& value) {
  WalkTotals totals;
  walk(value, totals);
  return totals;
}
WalkTotals walkTree(const QJsonValue& value) {
  WalkTotals totals;
  walk(value, totals);
  return totals;
}

}  // namespace ws::bench
