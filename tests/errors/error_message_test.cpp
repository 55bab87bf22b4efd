/*
 * Checks the two builders of short texts: the one-line summary of an error record and the brief
 * form of a single value. Each summary case is a function that alters a freshly made record, so a
 * field it leaves alone keeps its default and the expected text shows the effect.
 */
#include "errors/error_message.h"

#include <gtest/gtest.h>

#include "values/value_map.h"

namespace ws {
namespace {

struct SummaryCase {
  const char* cName;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*fill)(ErrorRecord&);
  const char* cExpected;
};

const SummaryCase kSummaries[] = {
    {"errorWithOperation",
     [](ErrorRecord& e) {
       e.SUBSYSTEM = Value::string("BASE");
       e.SUBCODE = Value::integer(1003);
       e.DESCRIPTION = Value::string("Variable does not exist");
       e.OPERATION = Value::string("NCOUNT");
     },
     "Error BASE/1003  Variable does not exist: NCOUNT"},
    {"osCodeReplacesTheSeverityWord",
     [](ErrorRecord& e) {
       e.OSCODE = Value::integer(5);
       e.SUBSYSTEM = Value::string("DBFCDX");
       e.SUBCODE = Value::integer(1001);
       e.DESCRIPTION = Value::string("Open error");
     },
     "(DOS Error 5) DBFCDX/1001  Open error"},
    {"negativeOsCodeKeepsItsSign",
     [](ErrorRecord& e) {
       e.OSCODE = Value::integer(-2147024891);
       e.SUBSYSTEM = Value::string("WINOLE");
       e.SUBCODE = Value::integer(1007);
       // A nil description drops the two separating blanks as well; the empty string in the
       // warning case below keeps them.
       e.DESCRIPTION = Value();
     },
     "(DOS Error -2147024891) WINOLE/1007"},
    {"missingSubsystemAndSubcode",
     [](ErrorRecord& e) {
       e.SUBSYSTEM = Value();
       e.SUBCODE = Value();
       e.DESCRIPTION = Value::string("Unknown error");
     },
     "Error ???"
     "/???  Unknown error"},
    {"warningAtSeverityOne",
     [](ErrorRecord& e) {
       // SUBCODE is left alone here and prints as 0, the default.
       e.SEVERITY = Value::integer(1);
       e.SUBSYSTEM = Value::string("TOOL");
       e.DESCRIPTION = Value::string("");
     },
     "Warning TOOL/0  "},
    {"fileNameWinsOverOperation",
     [](ErrorRecord& e) {
       e.SUBSYSTEM = Value::string("BASE");
       e.SUBCODE = Value::integer(2011);
       e.DESCRIPTION = Value::string("Create error");
       e.FILENAME = Value::string("report.txt");
       e.OPERATION = Value::string("FCREATE");
     },
     "Error BASE/2011  Create error: report.txt"},
};

TEST(Summary, joinsPrefixSubsystemCodeDescriptionAndTarget) {
  for (const SummaryCase& c : kSummaries) {
    // A new record per case stops fields set by one case from reaching the next.
    Ref<ErrorRecord> oError = makeErrorRecord();
    c.fill(*oError);
    EXPECT_EQ(ERRORMESSAGE(*oError), c.cExpected) << c.cName;
  }
}

TEST(ShortForm, showsStringsQuotedObjectsByClassArraysByLengthAndTheRestAsText) {
  // Array lengths are right-aligned in five places after the colon, so 12 follows three blanks and
  // 0 follows four. Nil gives an empty text.
  const struct {
    Value uValue;
    const char* cExpected;
  } aCases[] = {
      {Value::string("abc"), "\"abc\""},
      {Value::object(makeErrorRecord()), "Class: ERROR"},
      {Value::array(std::vector<Value>(12, Value::integer(1))), "Len:   12"},
      {Value::array(), "Len:    0"},
      {Value::integer(42), "42"},
      {Value::logical(true), ".T."},
      {Value(), ""},
      {Value::map(), "{=>}"},
  };
  for (const auto& c : aCases)
    EXPECT_EQ(CGETINFO(c.uValue), c.cExpected) << c.cExpected;
}

}  // namespace
}  // namespace ws
