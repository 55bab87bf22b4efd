#pragma once

#include <atomic>

namespace ws {

// The socket library's start count and the seam that makes starts fail
// (SocketStartFailure), shared by the resolver of each system.
std::atomic<int>& socketStartCount();
std::atomic<bool>& socketStartsFail();

}  // namespace ws
