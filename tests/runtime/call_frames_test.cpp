/*
 * Puts CallFrame objects on the stack of active procedures and reads that stack back by level,
 * where level 0 is the newest frame. A frame is active from its construction to the end of its
 * scope, so the tests make frames as locals and look at them through callDepth, procedureAt and
 * frameAt while the scope is open. The stack outlives a single test, so the expected levels hold
 * only if earlier tests left it empty.
 */
#include "runtime/call_frames.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ws {
namespace {

void inner(std::vector<std::string>& aSeen) {
  CallFrame oFrame("INNER", "inner.cpp", 7);
  for (int nLevel = 0; nLevel < callDepth(); ++nLevel)
    aSeen.emplace_back(procedureAt(nLevel));
  aSeen.emplace_back(procedureAt(callDepth()));  // beyond the outermost: empty
}

TEST(CallFrames, levelsCountFromTheInnermostOutward) {
  std::vector<std::string> aSeen;
  {
    CallFrame oMain("MAIN", "main.cpp", 3);
    CallFrame oBlock(blockFrameName("ERRORSYS"), "", 0);
    CallFrame oMethod(methodFrameName("TXBROWSE", "SKIP"), "", 0);
    inner(aSeen);
  }
  // Four frames are open inside inner, so levels 0 to 3 give names and level 4 gives the empty
  // fifth entry.
  EXPECT_EQ(aSeen, (std::vector<std::string>{"INNER", "TXBROWSE:SKIP", "(b)ERRORSYS", "MAIN", ""}));
  EXPECT_EQ(callDepth(), 0);
  EXPECT_EQ(frameAt(0), nullptr);
}

TEST(CallFrames, moduleAndLineComeFromWhereTheFrameIsMade) {
  CallFrame oFrame("PROBE");
  // Must stay directly below the frame: __LINE__ - 1 is the line on which oFrame is made.
  const int nMadeAt = __LINE__ - 1;
  EXPECT_EQ(frameAt(0)->module(), "call_frames_test.cpp");
  EXPECT_EQ(frameAt(0)->line(), nMadeAt);
  oFrame.mark();
  EXPECT_EQ(frameAt(0)->line(), __LINE__ - 1);
  oFrame.setLine(99);
  EXPECT_EQ(frameAt(0)->line(), 99);
}

TEST(CallFrames, unwindingByExceptionPopsEveryFrame) {
  CallFrame oOuter("OUTER", "a.cpp", 1);
  EXPECT_THROW(
      {
        CallFrame oMiddle("MIDDLE", "a.cpp", 2);
        CallFrame oInner("INNER", "a.cpp", 3);
        throw std::runtime_error("unwind");
      },
      std::runtime_error);
  EXPECT_EQ(callDepth(), 1);
  EXPECT_EQ(procedureAt(0), "OUTER");
}

TEST(CallFrames, paramsAndLocalsKeepOrderAndSecretsKeepOnlyTheirType) {
  CallFrame oFrame("RECUPERAINFO", "query.cpp", 10);
  oFrame.param(Value::string("https://host/path"))
      .param(Value::string("hunter2"), Shown::Secret)
      .local(Value::integer(2026))
      .local(Value::string("token"), Shown::Secret);
  oFrame.setLocal(0, Value::string("2026"));
  // Local 1 was added as secret and stays so: the new value is dropped, and just its type letter
  // moves from C to N.
  oFrame.setLocal(1, Value::integer(5));
  oFrame.setLocal(7, Value::integer(5));  // no such local: ignored

  const CallFrame& frame = *frameAt(0);
  ASSERT_EQ(frame.params().size(), 2u);
  ASSERT_EQ(frame.locals().size(), 2u);
  EXPECT_EQ(frame.params()[0].value(), Value::string("https://host/path"));
  EXPECT_FALSE(frame.params()[0].isSecret());
  EXPECT_TRUE(frame.params()[1].isSecret());
  EXPECT_EQ(frame.params()[1].typeLetter(), 'C');
  EXPECT_TRUE(frame.params()[1].value().isNil());
  EXPECT_EQ(frame.locals()[0].value(), Value::string("2026"));
  EXPECT_EQ(frame.locals()[1].typeLetter(), 'N');
  EXPECT_TRUE(frame.locals()[1].isSecret());
  EXPECT_TRUE(frame.locals()[1].value().isNil());
}

}  // namespace
}  // namespace ws
