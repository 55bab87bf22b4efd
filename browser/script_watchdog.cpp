/*
 * Waits on a timer thread and interrupts the engine when the limit runs out before the scope ends.
 */
#include "browser/script_watchdog.h"

#include <QJSEngine>

namespace ws {

ScriptWatchdog::ScriptWatchdog(QJSEngine& engine, std::chrono::milliseconds nLimit)
    : oEngine(engine), oTimer([this, nLimit](std::stop_token stop) {
        std::unique_lock lock(oMutex);
        oWake.wait_for(lock, stop, nLimit, [] { return false; });
        if (stop.stop_requested()) return;
        lFired = true;
        oEngine.setInterrupted(true);
      }) {}

ScriptWatchdog::~ScriptWatchdog() {
  oTimer.request_stop();
  // Joined first, so the timer cannot interrupt the engine after the flag is cleared.
  oTimer.join();
  oEngine.setInterrupted(false);
}

}  // namespace ws
