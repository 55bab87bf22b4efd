/*
 * Throws through several active procedures and checks that their names can still be listed after
 * their frames have gone. UnwindTrace keeps the frames as they stood when unwinding began, and
 * writeEntryTail can list those instead of the active ones. The trace is dropped once a new frame
 * shows that the program runs on, or once a protected section has caught the break.
 */
#include "runtime/unwind_trace.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/call_frames.h"
#include "runtime/internal_error_log.h"
#include "runtime/protected_section.h"
#include "tests/runtime/text_collector.h"

namespace ws {
namespace {

using test::TextCollector;

std::vector<std::string> tracedNames() {
  std::vector<std::string> aNames;
  for (std::size_t n = 0; n < UnwindTrace::size(); ++n)
    aNames.emplace_back(UnwindTrace::at(n).cProcedure);
  return aNames;
}

// A destructor that runs a procedure of its own while the stack unwinds.
struct CleansUpWithAProcedure {
  // This frame comes and goes in the middle of the unwinding, and must neither replace the kept
  // trace nor appear in it.
  ~CleansUpWithAProcedure() { CallFrame oCleanup("CLEANUP", "cleanup.cpp", 9); }
};

// The order of the locals matters: they are destroyed in reverse, so READ goes first, then the
// cleanup runs its procedure while QUERY is still active.
void failDeepDown() {
  CallFrame oQuery("QUERY", "query.cpp", 20);
  CleansUpWithAProcedure cleanup;
  CallFrame oRead("READ", "read.cpp", 30);
  throw std::runtime_error("lost");
}

TEST(UnwindTrace, keepsTheProceduresActiveWhereTheFailureBegan_afterTheyHaveGone) {
  {
    CallFrame oMain("MAIN", "main.cpp", 1);
    try {
      failDeepDown();
    } catch (const std::runtime_error&) {
      ASSERT_TRUE(UnwindTrace::kept());
      EXPECT_EQ(tracedNames(), (std::vector<std::string>{"READ", "QUERY", "MAIN"}));
      // Only MAIN is still active here, while the trace holds all three.
      EXPECT_EQ(callDepth(), 1);
    }
  }
  // An entry for a failure caught out here lists them, not the none left.
  TextCollector entry;
  writeEntryTail(entry, FrameSource::WhereUnwindingBegan);
  EXPECT_EQ(entry.cAll,
            "\nCalled from READ(30) in read.cpp\nCalled from QUERY(20) in query.cpp\n"
            "Called from MAIN(1) in main.cpp\n" +
                std::string(72, '-') + "\n");
  TextCollector active;
  writeEntryTail(active);
  EXPECT_EQ(active.cAll, "\n" + std::string(72, '-') + "\n");
}

TEST(UnwindTrace, isDroppedOnceTheFailureIsHandled) {
  try {
    failDeepDown();
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(UnwindTrace::kept());
  { CallFrame oNext("NEXT", "next.cpp", 1); }  // running on: the failure was handled
  EXPECT_FALSE(UnwindTrace::kept());

  protectedSection([] {
    CallFrame oSend("SEND", "send.cpp", 5);
    BREAK();
  });
  EXPECT_FALSE(UnwindTrace::kept()) << "a protected section handles what it catches";
  TextCollector entry;
  CallFrame oLive("LIVE", "live.cpp", 3);
  // No trace is kept by now, so the entry falls back to the active frames and lists LIVE.
  writeEntryTail(entry, FrameSource::WhereUnwindingBegan);
  EXPECT_EQ(entry.cAll, "\nCalled from LIVE(3) in live.cpp\n" + std::string(72, '-') + "\n");
}

}  // namespace
}  // namespace ws
