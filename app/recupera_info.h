#pragma once

#include "values/value.h"

namespace ws {

// The first service query: posts the service request through the HTTP request
// object "MSXML2.XMLHTTP", reached by automation, and shows the decoded reply
// in the data browser titled "SIN CURL". Only the send is protected: a failed
// send is reported in a message box and the reply is still read; any other
// failure of the object goes to the error handler. Returns nil.
Value RECUPERAINFO();

}  // namespace ws
