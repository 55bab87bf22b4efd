/*
 * Checks the engine that evaluates JavaScript expressions over a grid, and the conversion of
 * values between the program and the script. An expression is evaluated with two values that the
 * script sees as oBrw and oCol, and the outcome is Done with a result, Invalid for text that does
 * not compile, or Failed when running it or reading its result goes wrong. Several tests go on
 * with the same engine after a bad expression, because one mistake must not spoil the next
 * evaluation.
 */
#include <gtest/gtest.h>

#include <QJSEngine>
#include <string>
#include <vector>

#include "browser/expression_engine.h"
#include "browser/js_values.h"
#include "values/date.h"
#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {
namespace {

using namespace std::chrono_literals;
using Status = ExpressionEngine::Status;

Value str(const char* cText) {
  return Value::string(cText);
}

// The entries come as a vector so that they are assigned in the order written, which the tests of
// key order depend on.
Value mapOf(std::vector<std::pair<const char*, Value>> aEntries) {
  Value hMap = Value::map();
  for (auto& [cKey, uValue] : aEntries)
    hMap.mapRef().assign(cKey, uValue);
  return hMap;
}

// Follows the map's own order and does not sort, so a comparison checks the order of the keys as
// well as their names.
std::vector<std::string> keysOf(const Value& hMap) {
  std::vector<std::string> aKeys;
  for (const auto& entry : hMap.mapRef())
    aKeys.emplace_back(entry.key.str());
  return aKeys;
}

// A grid as the script sees it: its data, its position and its current column.
struct ScriptGrid {
  // Members are initialised in the order they are declared, so hData has to stay above oBrw and
  // oCol, which are built from it. Positions count from 0: valueAt(1) is the map under "alpha",
  // which is why oCol.Value.inner gives "x".
  Value hData = mapOf({{"zeta", Value::integer(1)},
                       {"alpha", mapOf({{"inner", str("x")}})},
                       {"list", Value::array({Value::integer(2), str("y")})}});
  Value oBrw = mapOf({{"aArrayData", hData}, {"nArrayAt", Value::integer(2)}});
  Value oCol = mapOf({{"cHeader", str("Value")}, {"Value", hData.mapRef().valueAt(1)}});
};

TEST(ExpressionEngine, resultsComeBackAsProgramValues) {
  ExpressionEngine engine;
  const ScriptGrid grid;
  const std::int32_t nJan31 = julianFromDate(2024, 1, 31);
  struct Case {
    const char* cText;
    Value uExpected;
  };
  // Script months count from 0, so month 0 is January. A Date at midnight becomes a plain date,
  // and one with a time becomes a timestamp in milliseconds of the day: 10:30 is 630 minutes, or
  // 37800000. A fraction gets the decimals it needs, 2 for 1.75. 2 ** 60 lies beyond the whole
  // numbers a double holds without gaps and comes back as floating. A function has no counterpart
  // and gives nil.
  const Case cases[] = {
      {"1 + 2", Value::integer(3)},
      {"7 / 4", Value::floating(1.75, 2)},
      {"'a' + \"b\"", str("ab")},
      {"1 < 2", Value::logical(true)},
      {"null", Value()},
      {"undefined", Value()},
      {"(function () {})", Value()},
      {"new Date(2024, 0, 31)", Value::date(nJan31)},
      {"new Date(2024, 0, 31, 10, 30)", Value::timestamp(nJan31, (10 * 60 + 30) * 60 * 1000)},
      {"[1, [2, 'x'], null]",
       Value::array({Value::integer(1), Value::array({Value::integer(2), str("x")}), Value()})},
      {"oBrw.nArrayAt", Value::integer(2)},
      {"oCol.cHeader + '!'", str("Value!")},
      {"oCol.Value.inner", str("x")},
      {"oBrw.aArrayData.list[1]", str("y")},
      {"Object.keys(oBrw.aArrayData).join()", str("zeta,alpha,list")},
      {"'caf\\u00e9'", str("caf\xC3\xA9")},
      {"2 ** 60", Value::floating(1152921504606846976.0, 0)},
      {"1 // a comment at the end", Value::integer(1)},
  };
  for (const auto& c : cases) {
    const auto outcome = engine.evaluate(c.cText, grid.oBrw, grid.oCol);
    ASSERT_EQ(outcome.eStatus, Status::Done) << c.cText;
    EXPECT_EQ(outcome.uResult, c.uExpected) << c.cText << " gave " << CVALTOCHAR(outcome.uResult)
                                            << " of type " << outcome.uResult.typeLetter();
  }
}

TEST(ExpressionEngine, mapsTravelBothWaysInKeyOrder) {
  ExpressionEngine engine;
  const ScriptGrid grid;
  const auto same = engine.evaluate("oBrw.aArrayData", grid.oBrw, grid.oCol);
  ASSERT_EQ(same.eStatus, Status::Done);
  EXPECT_EQ(same.uResult, grid.hData);
  EXPECT_EQ(keysOf(same.uResult), (std::vector<std::string>{"zeta", "alpha", "list"}));

  // The keys are out of alphabetical order on both levels, so a conversion that sorted them would
  // be noticed.
  const auto made = engine.evaluate("({b: 1, a: {d: true, c: [1]}})", Value(), Value());
  ASSERT_EQ(made.eStatus, Status::Done);
  ASSERT_TRUE(made.uResult.isMap());
  EXPECT_EQ(keysOf(made.uResult), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(keysOf(*made.uResult.mapRef().find("a")), (std::vector<std::string>{"d", "c"}));
}

TEST(ExpressionEngine, textThatDoesNotCompileIsInvalid_andNothingOfItRuns) {
  ExpressionEngine engine;
  // "1; 2" and "return 5" are valid inside a function body but are not expressions, so they must
  // be refused too. The last text has brackets that only match if something is wrapped around it;
  // if it were accepted, it would set the global leaked.
  for (const char* cText : {"1 +", "(", ")", "oBrw..x", "1; 2", "return 5",
                            "0)}); leaked = 1; ((function(){return (0"}) {
    EXPECT_EQ(engine.evaluate(cText, Value(), Value()).eStatus, Status::Invalid) << cText;
  }
  // typeof gives "undefined" for a name that was never set, where reading the name directly would
  // throw.
  const auto leaked = engine.evaluate("typeof leaked", Value(), Value());
  EXPECT_EQ(leaked.uResult, str("undefined"));
}

TEST(ExpressionEngine, throwingExpressionsFail_andTheEngineGoesOn) {
  ExpressionEngine engine;
  // The nil in oCol.Value has no members, so reading on from it throws. "throw 1" throws a plain
  // number, which must count as a failure just as an Error object does.
  for (const char* cText : {"nosuch.member", "oCol.Value.inner.deeper.still",
                            "(() => { throw 1 })()", "JSON.parse('{')"}) {
    EXPECT_EQ(engine.evaluate(cText, Value(), mapOf({{"Value", Value()}})).eStatus, Status::Failed)
        << cText;
  }
  EXPECT_EQ(engine.evaluate("40 + 2", Value(), Value()).uResult, Value::integer(42));
}

TEST(ExpressionEngine, aRunawayExpressionIsInterruptedAndFails_andTheEngineRunsAgain) {
  // The time limit is short because each of the three runaways uses all of it before it is
  // stopped.
  ExpressionEngine engine(200ms);
  const char* aRunaways[] = {
      "(() => { while (true) {} })()",
      // Catching the interruption does not keep the script running.
      "(() => { for (;;) { try { for (;;) {} } catch (e) {} } })()",
      // A getter that never returns runs while the result is read back.
      "({ get trap() { while (true) {} } })",
  };
  for (const char* cText : aRunaways)
    EXPECT_EQ(engine.evaluate(cText, Value(), Value()).eStatus, Status::Failed) << cText;
  // An interruption that was still pending would stop this harmless text as well.
  EXPECT_EQ(engine.evaluate("'alive'", Value(), Value()).uResult, str("alive"));
}

TEST(ExpressionEngine, selfReferencesAndHugeResultsDoNotExhaustMemory) {
  ExpressionEngine engine;
  // The object refers to itself. The inner reference comes back as nil, which ends the descent,
  // and the other members are kept.
  const auto cyclic =
      engine.evaluate("(() => { const a = {n: 1}; a.self = a; return a; })()", Value(), Value());
  ASSERT_EQ(cyclic.eStatus, Status::Done);
  EXPECT_EQ(cyclic.uResult, mapOf({{"n", Value::integer(1)}, {"self", Value()}}));

  // Two million elements, and below them 5000 nested arrays, are refused as a whole: the status is
  // Failed, not Done with a shortened result.
  EXPECT_EQ(engine.evaluate("new Array(2000000).fill(0)", Value(), Value()).eStatus,
            Status::Failed);
  EXPECT_EQ(engine
                .evaluate("(() => { let a = []; for (let i = 0; i < 5000; i++) a = [a]; "
                          "return a; })()",
                          Value(), Value())
                .eStatus,
            Status::Failed);

  // A map that holds itself reaches the script with the inner reference null.
  Value hSelf = mapOf({{"n", Value::integer(1)}});
  hSelf.mapRef().assign("self", hSelf);
  // The && yields n only if the first part holds, so the single result 1 shows both that the inner
  // reference is null and that the other entry arrived.
  const auto seen = engine.evaluate("oBrw.self === null && oBrw.n", hSelf, Value());
  EXPECT_EQ(seen.uResult, Value::integer(1));
  hSelf.mapRef().assign("self", Value());  // breaks the cycle so the map is freed
}

TEST(JsValues, scalarsOfEveryKindSurviveTheRoundTrip) {
  QJSEngine engine;
  // 9007199254740992 is 2^53, which a double still holds exactly, so it must come back as an
  // integer.
  const Value aValues[] = {
      Value(),
      Value::logical(false),
      Value::integer(-17),
      Value::integer(9007199254740992LL),
      Value::floating(2.5, 1),
      str("plain"),
      Value::date(julianFromDate(1999, 12, 31)),
      Value::timestamp(julianFromDate(2030, 6, 1), 1234),
  };
  for (const Value& uValue : aValues) {
    const auto uBack = valueFromJs(jsFromValue(engine, uValue));
    ASSERT_TRUE(uBack.has_value());
    EXPECT_EQ(*uBack, uValue) << CVALTOCHAR(uValue);
    // The type is compared on its own as well, so that a number or date of the right size but of
    // another kind does not pass.
    EXPECT_EQ(uBack->typeLetter(), uValue.typeLetter()) << CVALTOCHAR(uValue);
  }
}

}  // namespace
}  // namespace ws
