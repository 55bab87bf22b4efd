#include "errors/error_sys.h"

namespace ws {

// The handler is not built yet: with no block installed, a launched failure
// ends the process as unrecoverable error 9002.
void ERRORSYS() {}

}  // namespace ws
