#pragma once

#include <cstdint>
#include <functional>

namespace ws {

// Tells whoever shows the user that an exchange is waiting how far the
// answer has come. Both HTTP stacks report every arrival of answer bytes
// (head and body); the stall rule's clock sees the same figures. Reporting
// costs nothing while nobody listens.
void reportTransferProgress(std::uint64_t nBytesReceived);

// Listens to the reports for its lifetime, then puts back whoever listened
// before it. One thread: the GUI thread that runs the exchanges.
class TransferProgressListener {
 public:
  explicit TransferProgressListener(std::function<void(std::uint64_t)> bOnProgress);
  ~TransferProgressListener();
  TransferProgressListener(const TransferProgressListener&) = delete;
  TransferProgressListener& operator=(const TransferProgressListener&) = delete;

 private:
  std::function<void(std::uint64_t)> bPrevious;
};

}  // namespace ws
