#pragma once

#include <optional>
#include <utility>

#include "runtime/unwind_trace.h"
#include "values/value.h"

namespace ws {

// Thrown by BREAK: leaves the innermost protected section, carrying the break
// value to its recovery branch. Like QuitUnwind it derives from nothing.
class SectionBreak {
 public:
  explicit SectionBreak(Value uValue) : uBreakValue(std::move(uValue)) {}
  const Value& value() const noexcept { return uBreakValue; }

 private:
  Value uBreakValue;
};

// Leaves the innermost active protected section with a value.
[[noreturn]] void BREAK(Value uValue = {});
// BREAK() without a value, shaped as an error block's body.
Value DOBREAK();

// True while at least one protected section runs on this thread. A failure
// launched then does not reach the global error block: it leaves the
// innermost section with its ErrorRecord as the break value.
bool insideProtectedSection() noexcept;

namespace detail {
// Counts the protected sections running on this thread.
class SectionScope {
 public:
  SectionScope() noexcept;
  ~SectionScope();
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;
};
}  // namespace detail

// Runs body as a protected section. Gives nothing when body ran to its end,
// and the break value when BREAK or a raised failure left it (for a failure,
// an "O" value holding the ErrorRecord). Quit requests pass through.
//
//   if (auto uBroken = protectedSection([&] { send(); })) showSendFailed();
template <class Body>
std::optional<Value> protectedSection(Body&& body) {
  try {
    detail::SectionScope scope;
    std::forward<Body>(body)();
  } catch (const SectionBreak& broken) {
    UnwindTrace::forget();  // handled here: no later failure began where this one did
    return broken.value();
  }
  return std::nullopt;
}

}  // namespace ws
