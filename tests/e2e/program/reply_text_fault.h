#pragma once

namespace ws::e2e {

// Puts a request object under "MSXML2.XMLHTTP" that forwards every member to
// the real one but fails when its reply text is read, as an object that
// breaks after the send would.
void breakReplyTextOfRequestObject();

}  // namespace ws::e2e
