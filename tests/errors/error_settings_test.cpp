/*
 * Checks the setters for the report's folder and name, the dialog hook and the post-error action.
 * Each setter returns the value held before the call, and the tests use that to read the state as
 * well as to change it. The settings belong to the process, so the fixture restores them after
 * each test.
 */
#include "errors/error_settings.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

class ErrorSettings : public testing::Test {
 protected:
  void TearDown() override { restoreErrorSettings(); }
  // Every call makes a new block, so comparing identities tells one from another.
  static Value block() {
    return makeBlock([](std::span<const Value>) { return Value(); }, "TEST");
  }
};

TEST_F(ErrorSettings, reportPathIsTheFolderAndNameJoinedAsTheyStand) {
  EXPECT_EQ(errorReportPath(), "./error.log");
  EXPECT_EQ(SETERRORPATH(Value::string("/tmp/reports-")).str(), "./");
  EXPECT_EQ(SETERRORFILENAME(Value::string("run.log")).str(), "error.log");
  // No separator is inserted, so a folder text without a final slash becomes the start of the file
  // name.
  EXPECT_EQ(errorReportPath(), "/tmp/reports-run.log");
}

TEST_F(ErrorSettings, pathAndNameChangeOnlyForOneStringArgument) {
  const Value aTwo[] = {Value::string("a/"), Value::string("b/")};
  const Value aNumber[] = {Value::integer(1)};
  // The unary plus turns both lambdas into function pointers of one type, which the braced list
  // needs.
  for (auto fnSetter : {+[](std::span<const Value> a) { return SETERRORPATH(a); },
                        +[](std::span<const Value> a) { return SETERRORFILENAME(a); }}) {
    const std::string cFirst(fnSetter({}).str());
    fnSetter(std::span<const Value>(aTwo));
    fnSetter(std::span<const Value>(aNumber));
    EXPECT_EQ(fnSetter({}).str(), cFirst);
  }
  EXPECT_EQ(errorReportPath(), "./error.log");
}

TEST_F(ErrorSettings, dialogHookChangesOnlyForOneBlockArgument) {
  const Value bHook = block();
  EXPECT_TRUE(SETERRORDIALOG(bHook).isNil());
  // Two blocks are refused even though the first alone would be accepted.
  const Value aTwo[] = {block(), block()};
  EXPECT_EQ(SETERRORDIALOG(aTwo).identity(), bHook.identity());
  EXPECT_EQ(SETERRORDIALOG(Value::string("x")).identity(), bHook.identity());
  EXPECT_EQ(SETERRORDIALOG().identity(), bHook.identity());
  EXPECT_EQ(errorDialogHook().identity(), bHook.identity());
}

TEST_F(ErrorSettings, postErrorActionTakesAFirstBlockWhateverFollows) {
  const Value bAction = block();
  // Unlike the dialog hook, this setter looks at the first argument and accepts it despite the
  // extra ones.
  const Value aWithMore[] = {bAction, Value::integer(1), Value::integer(2)};
  EXPECT_TRUE(SETPOSTERRORACTION(aWithMore).isNil());
  EXPECT_EQ(postErrorAction().identity(), bAction.identity());
  EXPECT_EQ(SETPOSTERRORACTION(Value::string("x")).identity(), bAction.identity());
  EXPECT_EQ(postErrorAction().identity(), bAction.identity());
}

}  // namespace
}  // namespace ws
