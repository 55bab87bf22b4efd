#include "platform/modal_loop.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <vector>

#include "platform/event_guard.h"
#include "platform/key_release_gate.h"
#include "runtime/module_statics.h"
#include "runtime/process_state.h"
#include "runtime/quit_request.h"

namespace ws {

namespace {

// A loop on the stack of running loops: a modal dialog or a local loop.
struct RunningLoop {
  QPointer<QDialog> pDialog;
  QPointer<QEventLoop> pLoop;

  void end() const {
    if (pDialog) pDialog->done(QDialog::Rejected);
    if (pLoop) pLoop->exit(0);
  }
};

std::vector<RunningLoop>& runningLoops() {
  static std::vector<RunningLoop> loops;
  return loops;
}

// Keeps the stack of running loops on every way out of a loop.
class LoopScope {
 public:
  explicit LoopScope(RunningLoop loop) { runningLoops().push_back(std::move(loop)); }
  ~LoopScope() { runningLoops().pop_back(); }
  LoopScope(const LoopScope&) = delete;
  LoopScope& operator=(const LoopScope&) = delete;
};

// Restores the message-loop flag on every way out of a modal dialog.
class MessageLoopFlag {
 public:
  MessageLoopFlag() : lPrevious(LWRUNNING(true)) {}
  ~MessageLoopFlag() { LWRUNNING(lPrevious); }
  MessageLoopFlag(const MessageLoopFlag&) = delete;
  MessageLoopFlag& operator=(const MessageLoopFlag&) = delete;

 private:
  bool lPrevious;
};

template <class Run>
int runGuardedLoop(RunningLoop loop, Run&& run) {
  installKeyReleaseGate();
  rethrowPendingException();
  checkQuit();  // no loop starts once the process is shutting down
  int nResult = 0;
  {
    LoopScope scope(std::move(loop));
    nResult = run();
  }
  rethrowPendingException();
  return nResult;
}

}  // namespace

int runModal(QDialog& dialog) {
  return runGuardedLoop({&dialog, nullptr}, [&] {
    MessageLoopFlag flag;
    return dialog.exec();
  });
}

int runLocalLoop(QEventLoop& loop) {
  return runGuardedLoop({nullptr, &loop},
                        [&] { return loop.exec(QEventLoop::ExcludeUserInputEvents); });
}

void endInnermostLoop() noexcept {
  if (!runningLoops().empty()) runningLoops().back().end();
}

void endAllModalLoops() noexcept {
  auto& loops = runningLoops();
  for (auto it = loops.rbegin(); it != loops.rend(); ++it)
    it->end();
}

namespace {
// This module's process-wide state, as the error report counts it: the running modal loops.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
