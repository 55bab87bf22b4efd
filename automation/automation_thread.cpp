/*
 * Keeps the initialisation count and the last status in thread-local variables, so no lock is
 * needed and one thread's initialisation does not count for another.
 */
#include "automation/automation_thread.h"

namespace ws {

namespace {

thread_local int nInitialisations = 0;
thread_local HRESULT nLastStatus = S_OK;

}  // namespace

HRESULT automationInitialize() {
  return nInitialisations++ == 0 ? S_OK : S_FALSE;
}

void automationUninitialize() {
  if (nInitialisations > 0) --nInitialisations;
}

bool automationInitialized() {
  return nInitialisations > 0;
}

HRESULT lastAutomationStatus() {
  return nLastStatus;
}

void setLastAutomationStatus(HRESULT nStatus) {
  nLastStatus = nStatus;
}

}  // namespace ws
