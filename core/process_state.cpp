/*
 * Keeps three values for the whole process: without an argument a function reads its value, with
 * one it stores that and returns the previous value.
 */
#include "core/process_state.h"

#include <utility>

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

}  // namespace ws
