#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "browser/expression_engine.h"
#include "values/value.h"

class QWidget;

namespace ws {

// What the expression prompt needs of its window.
struct ExpressionPromptHost {
  QWidget* pOwner = nullptr;
  // The grid and its current column as the script sees them (oBrw, oCol).
  std::function<std::pair<Value, Value>()> bScriptValues;
  // Opens a nested data browser on an array or map result, titled cTitle.
  std::function<void(const Value& uResult, const std::string& cTitle)> bBrowse;
};

// Asks for an expression ("Enter", "EXPRESSION") until the user cancels or
// enters nothing, and runs each one: a text that does not compile gives the
// alert "Invalid Expression", one that fails "Failed to Execute" (each with
// the text on a second line); a string, date, logical, number or timestamp
// result is shown in an information box titled with the text, an array or a
// map result is browsed, any other result is not shown.
void runExpressionPrompt(const ExpressionPromptHost& host, std::chrono::milliseconds nTimeLimit =
                                                               ExpressionEngine::kDefaultTimeLimit);

}  // namespace ws
