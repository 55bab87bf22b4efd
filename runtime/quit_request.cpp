#include "runtime/quit_request.h"

#include <utility>

#include "runtime/module_statics.h"

namespace ws {

namespace {

struct QuitState {
  std::function<void()> fnExitSteps;
  bool lExitStepsDone = false;
  bool lQuitRequested = false;
};

QuitState& state() {
  static QuitState quitState;
  return quitState;
}

}  // namespace

void setExitSteps(std::function<void()> fnExitSteps) {
  state().fnExitSteps = std::move(fnExitSteps);
}

bool runExitStepsOnce() {
  QuitState& quit = state();
  if (quit.lExitStepsDone) return false;
  // Marked first: an EXIT step that asks to quit must not start them again.
  quit.lExitStepsDone = true;
  if (quit.fnExitSteps) quit.fnExitSteps();
  return true;
}

bool exitStepsDone() noexcept {
  return state().lExitStepsDone;
}

void requestQuit() {
  runExitStepsOnce();
  state().lQuitRequested = true;
  throw QuitUnwind();
}

bool quitRequested() noexcept {
  return state().lQuitRequested;
}

void checkQuit() {
  if (quitRequested()) throw QuitUnwind();
}

void clearQuitState() noexcept {
  state().lExitStepsDone = false;
  state().lQuitRequested = false;
}

namespace {
// This module's process-wide state, as the error report counts it: the quit flag, the EXIT steps
// and whether they ran.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(3);
}  // namespace

}  // namespace ws
