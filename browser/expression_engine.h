#pragma once

#include <QJSEngine>
#include <chrono>
#include <string_view>

#include "values/value.h"

namespace ws {

// Runs the expressions a user types in the data browser: each is JavaScript,
// compiled as the body of a function of the two parameters oBrw and oCol (the
// grid and its current column, handed over as script values). An expression
// that runs longer than the time limit is interrupted and counts as failed.
// The engine has no access to files, processes or the network.
class ExpressionEngine {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{3000};

  enum class Status { Done, Invalid, Failed };
  struct Outcome {
    Status eStatus = Status::Failed;
    Value uResult;  // when Done
  };

  explicit ExpressionEngine(std::chrono::milliseconds nTimeLimit = kDefaultTimeLimit);

  // Invalid when the text does not compile; Failed when it throws, is
  // interrupted, or gives a result too large to take back.
  Outcome evaluate(std::string_view cText, const Value& oBrw, const Value& oCol);

 private:
  QJSValue runner();

  QJSEngine oEngine;
  QJSValue jsRunner;
  std::chrono::milliseconds nTimeLimit;
};

}  // namespace ws
