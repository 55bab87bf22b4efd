#include "platform/event_guard.h"

#include <utility>

#include "platform/modal_loop.h"
#include "runtime/module_statics.h"
#include "runtime/quit_request.h"

namespace ws {

namespace {
std::exception_ptr& pendingException() {
  static std::exception_ptr pending;
  return pending;
}
}  // namespace

void guardEvent(const std::function<void()>& body) noexcept {
  // The loop is ending, or the process is shutting down: run nothing more.
  if (pendingException() || quitRequested()) return;
  try {
    body();
  } catch (...) {
    keepPendingException(std::current_exception());
  }
}

void keepPendingException(std::exception_ptr pException) noexcept {
  if (pendingException()) return;
  pendingException() = std::move(pException);
  endInnermostLoop();
}

bool hasPendingException() noexcept {
  return static_cast<bool>(pendingException());
}

void rethrowPendingException() {
  if (auto pending = std::exchange(pendingException(), nullptr)) std::rethrow_exception(pending);
}

namespace {
// This module's process-wide state, as the error report counts it: the exception waiting for its
// loop to end.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
