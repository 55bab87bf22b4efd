#include "platform/modal_loop.h"

#include <QDialog>
#include <QPointer>
#include <vector>

#include "core/process_state.h"
#include "core/quit_request.h"
#include "platform/event_guard.h"

namespace ws {

namespace {

std::vector<QPointer<QDialog>>& runningDialogs() {
  static std::vector<QPointer<QDialog>> dialogs;
  return dialogs;
}

// Restores the loop flag and the dialog stack on every way out of runModal.
class LoopScope {
 public:
  explicit LoopScope(QDialog& dialog) : lPrevious(LWRUNNING(true)) {
    runningDialogs().push_back(&dialog);
  }
  ~LoopScope() {
    runningDialogs().pop_back();
    LWRUNNING(lPrevious);
  }

 private:
  bool lPrevious;
};

}  // namespace

int runModal(QDialog& dialog) {
  rethrowPendingException();
  checkQuit();  // no window opens once the process is shutting down
  int nResult = QDialog::Rejected;
  {
    LoopScope scope(dialog);
    nResult = dialog.exec();
  }
  rethrowPendingException();
  return nResult;
}

void endAllModalLoops() noexcept {
  auto& dialogs = runningDialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (*it) (*it)->done(QDialog::Rejected);
}

}  // namespace ws
