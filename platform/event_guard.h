#pragma once

#include <exception>
#include <functional>

namespace ws {

// Keeps exceptions from crossing Qt's event loop. Every Qt event handler of
// ours runs its body through guardEvent: an exception thrown inside (a failure,
// a section break, a quit request) is captured, the innermost running loop is
// ended, and runModal (or runLocalLoop) rethrows it once exec() has returned,
// into whatever started the loop; from a nested dialog it so passes outward
// loop by loop until something catches it. Once a quit has been requested,
// bodies are no longer run.
void guardEvent(const std::function<void()>& body) noexcept;

// Keeps an exception caught while an event was handled, as guardEvent does:
// the first one is kept and ends the innermost loop; later ones are dropped.
void keepPendingException(std::exception_ptr pException) noexcept;

// The exception captured by guardEvent and not yet rethrown, if any.
bool hasPendingException() noexcept;
// Rethrows and clears the pending exception; does nothing when there is none.
void rethrowPendingException();

}  // namespace ws
