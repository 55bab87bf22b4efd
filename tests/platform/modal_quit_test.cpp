/*
 * Checks how a quit or a break raised in an event handler gets out of nested Qt event loops.
 * Exceptions must not travel through Qt's event delivery, so handlers run under guardEvent, and
 * runModal or runLocalLoop throws to its own caller once the loop has ended. Handlers and exit
 * steps write to the same aTrail, whose order shows what ran and when.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/event_guard.h"
#include "platform/modal_loop.h"
#include "runtime/process_state.h"
#include "runtime/protected_section.h"
#include "runtime/quit_request.h"
#include "tests/support/exit_steps_trail.h"

namespace ws {
namespace {

class ModalQuit : public test::ExitStepsTrail {
 protected:
  // Runs body from an event handler of the dialog once its loop is running.
  static void onceShown(QDialog& dialog, std::function<void()> body) {
    // A zero timer fires only from a running event loop, so the body waits for runModal. With the
    // dialog as context, it is dropped if the dialog dies first.
    QTimer::singleShot(0, &dialog, [body = std::move(body)] { guardEvent(body); });
  }
};

TEST_F(ModalQuit, quitInAnEventHandler_endsTheLoopAndUnwindsThroughRunModal) {
  QDialog dialog;
  onceShown(dialog, [this] {
    aTrail.push_back("handler");
    requestQuit();
  });
  try {
    runModal(dialog);
    aTrail.push_back("after runModal");
  } catch (const QuitUnwind&) {
    aTrail.push_back("run sequence");
  }
  // The exit steps come before "run sequence": they run before the unwinding reaches the caller of
  // runModal.
  EXPECT_EQ(aTrail, (std::vector<std::string>{"handler", "exit steps", "run sequence"}));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(LWRUNNING());
  EXPECT_FALSE(hasPendingException());
}

TEST_F(ModalQuit, quitInANestedDialog_unwindsEveryLoop) {
  QDialog outer;
  QDialog inner(&outer);
  onceShown(outer, [&] {
    aTrail.push_back("outer handler");
    // Queued before runModal(inner) blocks, so it fires in the inner loop. The quit then has to
    // pass the inner runModal, the outer handler's guard and the outer runModal.
    onceShown(inner, [&] { requestQuit(); });
    runModal(inner);
    aTrail.push_back("after inner runModal");
  });
  EXPECT_THROW(runModal(outer), QuitUnwind);
  EXPECT_EQ(aTrail, (std::vector<std::string>{"outer handler", "exit steps"}));
  EXPECT_FALSE(outer.isVisible());
  EXPECT_FALSE(inner.isVisible());
  EXPECT_FALSE(LWRUNNING());
}

TEST_F(ModalQuit, afterAQuit_noDialogOpensAndNoHandlerRuns) {
  // No loop is running here, so the quit reaches the caller directly; the rest of the test works
  // in the state it leaves.
  EXPECT_THROW(requestQuit(), QuitUnwind);
  bool lHandlerRan = false;
  guardEvent([&] { lHandlerRan = true; });
  EXPECT_FALSE(lHandlerRan);

  QDialog dialog;
  bool lShown = false;
  // Should the dialog open after all, this records it and closes it, so the test fails instead of
  // hanging.
  QTimer::singleShot(0, &dialog, [&] {
    lShown = dialog.isVisible();
    dialog.reject();
  });
  EXPECT_THROW(runModal(dialog), QuitUnwind);
  EXPECT_FALSE(lShown);
  // QuitUnwind was thrown twice, but the exit steps ran once.
  EXPECT_EQ(aTrail, std::vector<std::string>{"exit steps"});
}

TEST_F(ModalQuit, breakInANestedDialog_endsOnlyTheLoopsInsideItsSection) {
  QDialog outer;
  QDialog inner(&outer);
  onceShown(outer, [&] {
    // The section lies inside the outer handler and around the inner loop, so the break ends the
    // inner loop and its value "left" comes back here.
    const auto uBroken = protectedSection([&] {
      onceShown(inner, [] { BREAK(Value::string("left")); });
      runModal(inner);
      aTrail.push_back("after inner runModal");
    });
    aTrail.push_back(uBroken ? std::string(uBroken->str()) : "no break");
    aTrail.push_back(outer.isVisible() ? "outer still open" : "outer closed");
    // The break left the outer loop running; without this call runModal(outer) would not return.
    outer.accept();
  });
  EXPECT_EQ(runModal(outer), QDialog::Accepted);
  EXPECT_EQ(aTrail, (std::vector<std::string>{"left", "outer still open"}));
}

TEST_F(ModalQuit, quitInALocalLoop_endsItAndLeavesTheMessageLoopFlagAlone) {
  QEventLoop loop;
  // Starts as true, so that false at the end proves the handler ran and read the flag.
  bool lFlagSeen = true;
  QTimer::singleShot(0, &loop, [&] {
    guardEvent([&] {
      lFlagSeen = LWRUNNING();
      requestQuit();
    });
  });
  EXPECT_THROW(runLocalLoop(loop), QuitUnwind);
  EXPECT_FALSE(lFlagSeen);
  EXPECT_EQ(aTrail, std::vector<std::string>{"exit steps"});
}

}  // namespace
}  // namespace ws
