/*
 * Points descriptor 2 at a memory file and later back again; restore() does the switch back once,
 * and nSaved at -1 marks it done.
 */
#include "platform/held_stderr.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace ws {

HeldStderr::HeldStderr() {
  std::fflush(stderr);
  nSaved = dup(STDERR_FILENO);
  nHeld = memfd_create("held-stderr", MFD_CLOEXEC);
  if (nSaved < 0 || nHeld < 0 || dup2(nHeld, STDERR_FILENO) < 0) restore();
}

HeldStderr::~HeldStderr() {
  restore();
  if (nHeld >= 0) close(nHeld);
}

void HeldStderr::release() {
  if (!restore()) return;
  char aChunk[4096];
  ssize_t nRead;
  // Reading by explicit offset matters, since the writes to stderr left the shared file position
  // at the end.
  for (off_t nAt = 0; (nRead = pread(nHeld, aChunk, sizeof aChunk, nAt)) > 0; nAt += nRead)
    if (write(STDERR_FILENO, aChunk, static_cast<std::size_t>(nRead)) < 0) break;
}

void HeldStderr::discard() noexcept {
  restore();
}

bool HeldStderr::restore() noexcept {
  if (nSaved < 0) return false;
  std::fflush(stderr);
  dup2(nSaved, STDERR_FILENO);
  close(nSaved);
  nSaved = -1;
  return true;
}

}  // namespace ws
