/*
 * Checks the text a message box shows for a value, and how a list of arguments is split into text
 * and caption. Each test walks a table of cases in one loop, and the label of a row is printed
 * when it fails. The expectations do not stop at a failure, so one run reports every wrong row.
 */
#include "ui/message_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "values/date.h"

namespace ws {
namespace {

// Has a text form of its own, so the test can tell that an object still shows as "Object" and
// asText() is not used.
class Sample : public Object {
 public:
  std::string className() const override { return "TSAMPLE"; }
  std::optional<std::string> asText() const override { return "sample text"; }
};

TEST(MessageText, valuesShowTheirMessageDisplayText) {
  struct Case {
    const char* kind;
    Value value;
    std::string text;
  };
  // Numbers are right-aligned: 42 takes 10 characters and 12345678901 takes 20. Decimals widen the
  // field, so 3.5 with two of them takes 10 + 1 + 2 = 13.
  const Case cases[] = {
      {"string keeps its bytes", Value::string("Conexi\xF3n"), "Conexi\xF3n"},
      {"empty string", Value::string(""), ""},
      {"nil", Value(), "nil"},
      {"true", Value::logical(true), ".T."},
      {"false", Value::logical(false), ".F."},
      {"integer", Value::integer(42), "        42"},
      {"negative integer", Value::integer(-7), "        -7"},
      {"64-bit integer", Value::integer(12345678901LL), "         12345678901"},
      {"floating", Value::floating(3.5, 2), "         3.50"},
      {"floating, no decimals", Value::floating(2.0, 0), "         2"},
      {"date", Value::date(julianFromDate(2026, 12, 13)), "12/13/26"},
      {"empty date", Value::date(0), "  /  /  "},
      {"map", Value::map(), "Hash"},
      {"array", Value::array({Value::integer(1)}), "Array"},
      {"empty array", Value::array(), "Array"},
      {"code block", makeBlock([](std::span<const Value>) { return Value(); }), "Code Block"},
      {"object with a text form", Value::object(makeRef<Sample>()), "Object"},
      {"timestamp", Value::timestamp(julianFromDate(2026, 1, 2), 1000),
       "ValtoChar not suported type yet"},
      {"pointer", Value::pointer(nullptr), "ValtoChar not suported type yet"},
      {"symbol", Value::symbol("MAIN"), "ValtoChar not suported type yet"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(messageDisplayText(c.value), c.text) << c.kind;
}

TEST(MessageText, argumentCountDecidesTextAndCaption) {
  const Value text = Value::string("text");
  const Value caption = Value::string("caption");
  struct Case {
    const char* call;
    std::vector<Value> args;
    std::string text;
    std::string caption;
  };
  // A caption counts only when there are exactly two arguments; a third brings the default back. A
  // nil passed as caption is a caption too and shows as "nil", and a number keeps its padding.
  const Case cases[] = {
      {"no arguments", {}, "", "Default"},
      {"text only", {text}, "text", "Default"},
      {"text and caption", {text, caption}, "text", "caption"},
      {"text and nil", {text, Value()}, "text", "nil"},
      {"nil text", {Value()}, "nil", "Default"},
      {"three arguments", {text, caption, Value::string("more")}, "text", "Default"},
      {"number caption", {text, Value::integer(5)}, "text", "         5"},
  };
  for (const auto& c : cases) {
    const MessageBoxTexts texts = messageBoxTexts(c.args, "Default");
    EXPECT_EQ(texts.cText, c.text) << c.call;
    EXPECT_EQ(texts.cCaption, c.caption) << c.call;
  }
}

}  // namespace
}  // namespace ws
