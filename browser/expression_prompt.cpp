/*
 * Asks for a text, evaluates it as a script expression and shows the outcome, again and again
 * until the input box is cancelled or left blank. Each round fetches the grid and column values
 * anew for the one engine, then chooses an alert, an information box or a nested browser by the
 * outcome's status and the result's type.
 */
#include "browser/expression_prompt.h"

#include <string_view>

#include "ui/display_text.h"
#include "ui/input_box.h"
#include "ui/message_box.h"
#include "values/value_text.h"

namespace ws {

namespace {

constexpr int kFieldLength = 200;

void alert(std::string_view cWhat, const std::string& cText) {
  MSGALERT({Value::string(std::string(cWhat) + "\r\n" + cText)});
}

bool isShownInABox(const Value& uResult) {
  switch (uResult.type()) {
    case Value::Type::String:
    case Value::Type::Date:
    case Value::Type::Logical:
    case Value::Type::Number:
    case Value::Type::Timestamp:
      return true;
    // Nil, arrays and maps end here; the prompt browses the last two and shows nothing for nil.
    default:
      return false;
  }
}

// The message boxes have no display text for a timestamp: it goes as its
// text form.
Value shownValue(const Value& uResult) {
  if (uResult.type() == Value::Type::Timestamp) return Value::string(timestampText(uResult));
  return uResult;
}

}  // namespace

void runExpressionPrompt(const ExpressionPromptHost& host, std::chrono::milliseconds nTimeLimit) {
  // One engine serves every round, so a global that an expression sets, as in x = 5, can be read
  // by the next one.
  ExpressionEngine engine(nTimeLimit);
  for (;;) {
    const auto cEntered = inputBox(host.pOwner, "Enter", "EXPRESSION", kFieldLength);
    if (!cEntered) return;
    const std::string cText = trimmedBlanks(*cEntered);
    if (cText.empty()) return;
    const auto [oBrw, oCol] = host.bScriptValues();
    const ExpressionEngine::Outcome outcome = engine.evaluate(cText, oBrw, oCol);
    if (outcome.eStatus == ExpressionEngine::Status::Invalid) {
      alert("Invalid Expression", cText);
    } else if (outcome.eStatus == ExpressionEngine::Status::Failed) {
      alert("Failed to Execute", cText);
    } else if (isShownInABox(outcome.uResult)) {
      MSGINFO({shownValue(outcome.uResult), Value::string(cText)});
    } else if (outcome.uResult.isArray() || outcome.uResult.isMap()) {
      host.bBrowse(outcome.uResult, cText);
    }
  }
}

}  // namespace ws
