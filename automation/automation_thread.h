#pragma once

#include "automation/automation_status.h"

namespace ws {

// Per-thread state of the automation layer. A thread initialises the layer
// before it creates objects; initialisations are counted and each successful
// one is balanced by an uninitialisation.

// S_OK for the first initialisation on this thread, S_FALSE for a nested one.
HRESULT automationInitialize();
// Takes one initialisation back; does nothing when none is left.
void automationUninitialize();
bool automationInitialized();

// The status of the last creation or member call made on this thread.
HRESULT lastAutomationStatus();
void setLastAutomationStatus(HRESULT nStatus);

}  // namespace ws
