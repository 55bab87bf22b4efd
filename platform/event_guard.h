#pragma once

#include <exception>
#include <functional>

namespace ws {

// Keeps exceptions from crossing Qt's event loop. Every Qt event handler of
// ours runs its body through guardEvent: an exception thrown inside (a failure,
// a quit request) is captured, every running modal loop is ended, and
// runModal rethrows it once exec() has returned. Once a quit has been
// requested, bodies are no longer run.
void guardEvent(const std::function<void()>& body) noexcept;

// The exception captured by guardEvent and not yet rethrown, if any.
bool hasPendingException() noexcept;
// Rethrows and clears the pending exception; does nothing when there is none.
void rethrowPendingException();

}  // namespace ws
