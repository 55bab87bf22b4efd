/*
 * Keeps one callback for the process, which a listener swaps for its own when built and puts back
 * when destroyed, so nested listeners must end in reverse order of creation.
 */
#include "net/transfer_progress.h"

#include <utility>

namespace ws {

namespace {

std::function<void(std::uint64_t)>& currentListener() {
  static std::function<void(std::uint64_t)> bListener;
  return bListener;
}

}  // namespace

void reportTransferProgress(std::uint64_t nBytesReceived) {
  // An empty function tests false, so a report without a listener is dropped.
  if (const auto& bListener = currentListener()) bListener(nBytesReceived);
}

TransferProgressListener::TransferProgressListener(std::function<void(std::uint64_t)> bOnProgress)
    : bPrevious(std::exchange(currentListener(), std::move(bOnProgress))) {}

TransferProgressListener::~TransferProgressListener() {
  currentListener() = std::move(bPrevious);
}

}  // namespace ws
