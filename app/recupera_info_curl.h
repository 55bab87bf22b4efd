#pragma once

#include "core/value.h"

namespace ws {

// The second service query: posts the service request through libcurl and
// shows the decoded reply in the data browser titled "USANDO LA CURL". It
// shows no message when the transfer fails: the browser then shows an empty
// map. Returns nil.
Value RECUPERAINFOCURL();

}  // namespace ws
