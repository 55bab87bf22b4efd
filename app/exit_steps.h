#pragma once

namespace ws {

// The EXIT steps, run once per process in this order: at a quit request, or
// when MAIN has returned. Each does nothing when its resource never came to
// exist; in this program only GDIPLUSEND has one.
void EXIT_TWINDOW();
void EXITIMAGE();
void PDMENU_EXIT();
// Releases the toolkit's application object (once the event loops on the
// stack have returned, when a quit comes from inside one).
void GDIPLUSEND();
void EXIT_DOSTOKTL();
void CHMEXIT();
// Releases the guard semaphore, which only a single-instance switch would
// create; this program never turns it on.
void CLOSEEXEMUTEX();
void EXITTREEITEM();

}  // namespace ws
