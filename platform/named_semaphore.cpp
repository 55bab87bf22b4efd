#include "platform/named_semaphore.h"

#include <fcntl.h>
#include <limits.h>
#include <semaphore.h>

#include <string>
#include <utility>

namespace ws {

std::optional<NamedSemaphore> NamedSemaphore::openExisting(std::string_view cName) {
  // POSIX names are "/" and up to NAME_MAX - 4 further bytes, none a "/".
  if (cName.empty() || cName.size() > NAME_MAX - 4 || cName.find('/') != std::string_view::npos)
    return std::nullopt;
  // Appended rather than "/" + name: GCC 12 at -O3 warns (-Wrestrict) on an
  // overlap that operator+ cannot have.
  std::string cPosixName(1, '/');
  cPosixName.append(cName);
  sem_t* pHandle = sem_open(cPosixName.c_str(), 0);  // no O_CREAT: never made here
  if (pHandle == SEM_FAILED) return std::nullopt;
  return NamedSemaphore(pHandle);
}

NamedSemaphore::NamedSemaphore(NamedSemaphore&& other) noexcept
    : pSemaphore(std::exchange(other.pSemaphore, nullptr)) {}

NamedSemaphore& NamedSemaphore::operator=(NamedSemaphore&& other) noexcept {
  std::swap(pSemaphore, other.pSemaphore);
  return *this;
}

NamedSemaphore::~NamedSemaphore() {
  if (pSemaphore) sem_close(static_cast<sem_t*>(pSemaphore));
}

}  // namespace ws
