/*
 * Runs small bodies in protectedSection and checks how each one leaves it. A body that reaches its
 * end gives an empty result, a break or a raised failure ends it early and gives the value
 * carried, and a quit passes through to the caller. Sections nest, and insideProtectedSection must
 * be false again however the outermost one is left.
 */
#include "runtime/protected_section.h"

#include <gtest/gtest.h>

#include "runtime/error_launch.h"
#include "runtime/quit_request.h"

namespace ws {
namespace {

TEST(ProtectedSection, bodyThatRunsToItsEnd_givesNothing) {
  int nSteps = 0;
  EXPECT_FALSE(protectedSection([&] { ++nSteps; }).has_value());
  EXPECT_EQ(nSteps, 1);
  EXPECT_FALSE(insideProtectedSection());
}

TEST(ProtectedSection, breakLeavesAtOnceWithItsValue) {
  int nSteps = 0;
  const auto uBroken = protectedSection([&] {
    ++nSteps;
    BREAK(Value::string("why"));
    ++nSteps;
  });
  ASSERT_TRUE(uBroken.has_value());
  EXPECT_EQ(*uBroken, Value::string("why"));
  // The second increment is never reached, because BREAK leaves the body by unwinding.
  EXPECT_EQ(nSteps, 1);
}

TEST(ProtectedSection, breakLeavesOnlyTheInnermostSection) {
  std::vector<std::string> aTrail;
  const auto uOuter = protectedSection([&] {
    // DOBREAK without an argument breaks with nil. The result still holds a value, which tells
    // this from a body that ran to its end.
    const auto uInner = protectedSection([&] { DOBREAK(); });
    aTrail.push_back(uInner && uInner->isNil() ? "inner broke with nil" : "inner ran on");
    EXPECT_TRUE(insideProtectedSection());
  });
  EXPECT_FALSE(uOuter.has_value());
  EXPECT_EQ(aTrail, std::vector<std::string>{"inner broke with nil"});
}

TEST(ProtectedSection, raisedFailure_leavesTheSectionWithoutReachingTheErrorBlock) {
  int nBlockCalls = 0;
  ERRORBLOCK(makeBlock([&](std::span<const Value>) {
    ++nBlockCalls;
    return Value::logical(false);
  }));
  const Ref<ErrorRecord> oError = makeErrorRecord("WINOLE", 1001, 1001, "SEND");
  oError->CANDEFAULT = Value::logical(true);
  // The section gets the record as the broken value, although CANDEFAULT would have let the block
  // recover.
  const auto uBroken = protectedSection([&] { raiseError(oError); });
  ASSERT_TRUE(uBroken && uBroken->isObject());
  EXPECT_EQ(uBroken->objectRef().className(), "ERROR");
  EXPECT_EQ(nBlockCalls, 0);

  // Outside the section the same failure reaches the block again.
  raiseError(oError);
  EXPECT_EQ(nBlockCalls, 1);
}

TEST(ProtectedSection, dobreakAsErrorBlock_leavesTheSection) {
  // Keeps the earlier block to put it back at the end, since the installed one stays in force
  // after the test.
  const Value bPrevious = ERRORBLOCK(makeBlock([](std::span<const Value>) { return DOBREAK(); }));
  // Outside a section DOBREAK's break goes up to whoever catches it.
  EXPECT_THROW(raiseError(makeErrorRecord("BASE", kGenWrite, 2016, "FWRITE")), SectionBreak);
  ERRORBLOCK(bPrevious);
}

TEST(ProtectedSection, quitRequestPassesThrough) {
  EXPECT_THROW(protectedSection([] { requestQuit(); }), QuitUnwind);
  EXPECT_FALSE(insideProtectedSection());
  clearQuitState();
}

}  // namespace
}  // namespace ws
