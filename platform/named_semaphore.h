#pragma once

#include <optional>
#include <string_view>

namespace ws {

// A named semaphore of the session that this process opened but did not
// create: the stand-in for a named mutex that is opened, never created.
class NamedSemaphore {
 public:
  // Opens the semaphore of that name without creating it. Nothing when none
  // exists, when it may not be opened, or when the name cannot be a
  // semaphore name (empty, or holding a "/").
  static std::optional<NamedSemaphore> openExisting(std::string_view cName);

  NamedSemaphore(NamedSemaphore&& other) noexcept;
  NamedSemaphore& operator=(NamedSemaphore&& other) noexcept;
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;
  ~NamedSemaphore();

 private:
  explicit NamedSemaphore(void* pHandle) noexcept : pSemaphore(pHandle) {}
  void* pSemaphore;
};

}  // namespace ws
