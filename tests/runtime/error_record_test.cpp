/*
 * Makes error records and checks their starting values, the access to their fields by name, and
 * the texts that belong to generic error codes. The same fields are reached in two ways, as
 * members such as OSCODE and through assign and dataMember, and both must see the same values.
 * makeErrorRecord ties the parts together: given a generic code, it fills DESCRIPTION from the
 * text that genericDescription gives for it.
 */
#include "runtime/error_record.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(ErrorRecord, newRecord_hasDefaultsAndClassNameError) {
  const Ref<ErrorRecord> oError = makeErrorRecord();
  EXPECT_EQ(oError->className(), "ERROR");
  EXPECT_EQ(oError->SUBSYSTEM, Value::string(""));
  EXPECT_EQ(oError->SEVERITY, Value::integer(kSeverityError));
  EXPECT_EQ(oError->TRIES, Value::integer(0));
  EXPECT_TRUE(oError->ARGS.isNil());
  EXPECT_TRUE(oError->CARGO.isNil());
  EXPECT_FALSE(oError->canRetry() || oError->canDefault() || oError->canSubstitute());
}

TEST(ErrorRecord, everyFieldIsReadAndWrittenByNameInAnyCase) {
  const Ref<ErrorRecord> oError = makeErrorRecord();
  // The order matters: each field gets its position in this list as its value, so OSCODE, the
  // fourth, must end with 4 and CARGO, the fourteenth, with 14. Distinct values also reveal two
  // names that lead to one field.
  const char* aNames[] = {"SUBSYSTEM",   "GENCODE",       "SUBCODE",  "OSCODE", "SEVERITY",
                          "DESCRIPTION", "OPERATION",     "FILENAME", "ARGS",   "CANRETRY",
                          "CANDEFAULT",  "CANSUBSTITUTE", "TRIES",    "CARGO"};
  int nMarker = 0;
  for (const char* cName : aNames) {
    ASSERT_TRUE(oError->assign(cName, Value::integer(++nMarker))) << cName;
    std::string cLower(cName);
    for (char& c : cLower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(oError->dataMember(cLower), Value::integer(nMarker)) << cName;
  }
  EXPECT_EQ(oError->OSCODE, Value::integer(4));
  EXPECT_EQ(oError->CARGO, Value::integer(14));
}

TEST(ErrorRecord, unknownFieldName_isRefusedAndChangesNothing) {
  const Ref<ErrorRecord> oError = makeErrorRecord();
  EXPECT_FALSE(oError->assign("RESULT", Value::integer(1)));
  // An unknown name gives an empty optional, which differs from a known field whose value is nil.
  EXPECT_FALSE(oError->dataMember("RESULT").has_value());
  EXPECT_FALSE(oError->dataMember("").has_value());
}

TEST(ErrorRecord, genericDescriptions_matchTheirCodesAndUnlistedAreEmpty) {
  struct Case {
    int nCode;
    std::string_view cText;
  };
  // The codes with empty text lie in gaps between listed ones (9, 19, 42), past the last one (51,
  // 1001) and below zero, so a lookup must neither run off its table nor borrow a neighbour's
  // text.
  const Case cases[] = {
      {0, "Unknown error"},
      {5, "Zero divisor"},
      {11, "Memory low"},
      {21, "Open error"},
      {25, "Print error"},
      {30, "Operation not supported"},
      {39, "Write not allowed"},
      {40, "Append lock failed"},
      {41, "Lock Failure"},
      {45, "Object destructor failure"},
      {46, "array access"},
      {50, "conditional"},
      {9, ""},
      {19, ""},
      {42, ""},
      {51, ""},
      {-1, ""},
      {1001, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(genericDescription(c.nCode), c.cText) << c.nCode;
}

TEST(ErrorRecord, recordOfAGenericKind_isDescribedByThatKind) {
  const Ref<ErrorRecord> oError = makeErrorRecord("BASE", kGenZeroDivisor, 1340, "/");
  EXPECT_EQ(oError->SUBSYSTEM, Value::string("BASE"));
  EXPECT_EQ(oError->GENCODE, Value::integer(5));
  EXPECT_EQ(oError->SUBCODE, Value::integer(1340));
  EXPECT_EQ(oError->DESCRIPTION, Value::string("Zero divisor"));
  EXPECT_EQ(oError->OPERATION, Value::string("/"));
}

}  // namespace
}  // namespace ws
