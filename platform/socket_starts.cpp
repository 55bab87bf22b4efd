#include "platform/socket_starts.h"

#include "platform/resolver.h"
#include "runtime/module_statics.h"

namespace ws {

std::atomic<int>& socketStartCount() {
  static std::atomic<int> nStarts{0};
  return nStarts;
}

std::atomic<bool>& socketStartsFail() {
  static std::atomic<bool> lFail{false};
  return lFail;
}

int socketLibraryStarts() {
  return socketStartCount().load();
}

SocketStartFailure::SocketStartFailure() : lPrevious(socketStartsFail().exchange(true)) {}

SocketStartFailure::~SocketStartFailure() {
  socketStartsFail() = lPrevious;
}

namespace {
// This module's process-wide state, as the error report counts it: the socket library's start
// count.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
