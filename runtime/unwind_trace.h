#pragma once

#include <cstddef>
#include <string_view>

namespace ws {

class CallFrame;

// The call frames that were active where the exception now unwinding the
// stack (or just caught after unwinding it) was thrown. The first frame the
// exception unwinds copies the whole chain, innermost first, before it goes;
// the copy lives in fixed storage of the thread, so it is taken even when
// memory is exhausted. A frame entered in ordinary running (no exception in
// flight) drops it: the failure it describes was handled.
class UnwindTrace {
 public:
  struct Frame {
    std::string_view cProcedure;
    std::string_view cModule;
    int nLine = 0;
  };

  // The frames of this thread's trace, or nothing when none is kept.
  static bool kept() noexcept;
  static std::size_t size() noexcept;
  static Frame at(std::size_t nIndex) noexcept;
  static void forget() noexcept;

  // Called by CallFrame only.
  static void frameEntered() noexcept;
  static void frameUnwound(const CallFrame& innermost) noexcept;
};

}  // namespace ws
