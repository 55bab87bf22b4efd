#pragma once

#include <rapidjson/document.h>

#include <QJsonValue>
#include <cstddef>
#include <nlohmann/json.hpp>

#include "values/value.h"

namespace ws::bench {

// What a walk over a whole decoded tree saw: every node, every string byte
// (keys included) and the sum of the numbers, so that no decoder can skip
// work that a reader of the tree would have to pay for.
struct WalkTotals {
  std::size_t nNodes = 0;
  std::size_t nStringBytes = 0;
  double nNumberSum = 0;
};

WalkTotals walkTree(const Value& uValue);
WalkTotals walkTree(const rapidjson::Value& value);
WalkTotals walkTree(const nlohmann::ordered_json& value);
WalkTotals walkTree(const QJsonValue& value);

}  // namespace ws::bench
