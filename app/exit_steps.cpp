#include "app/exit_steps.h"

#include "platform/gui_application.h"

namespace ws {

// No menu GDI object, image library, pull-down menu font, text-mode dialog,
// help control, guard semaphore or tree-item image cache ever exists here.
void EXIT_TWINDOW() {}
void EXITIMAGE() {}
void PDMENU_EXIT() {}
void EXIT_DOSTOKTL() {}
void CHMEXIT() {}
void CLOSEEXEMUTEX() {}
void EXITTREEITEM() {}

void GDIPLUSEND() {
  releaseGuiApplication();
}

}  // namespace ws
