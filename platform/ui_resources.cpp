#include "platform/ui_resources.h"

namespace ws {

void FREERESOURCES() {}

}  // namespace ws
