#include "runtime/process_state.h"

#include <utility>

#include "runtime/module_statics.h"

namespace ws {

namespace {
int nErrorLevel = 0;
bool lLoopRunning = false;
bool lNetError = false;
}  // namespace

int ERRORLEVEL() {
  return nErrorLevel;
}
int ERRORLEVEL(int nNew) {
  return std::exchange(nErrorLevel, nNew);
}

bool LWRUNNING() {
  return lLoopRunning;
}
bool LWRUNNING(bool lNew) {
  return std::exchange(lLoopRunning, lNew);
}

bool NETERR() {
  return lNetError;
}
bool NETERR(bool lNew) {
  return std::exchange(lNetError, lNew);
}

namespace {
// This module's process-wide state, as the error report counts it: the error level, the
// message-loop flag and the network-error flag.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(3);
}  // namespace

}  // namespace ws
