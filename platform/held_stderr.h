#pragma once

namespace ws {

// Sends what is written to stderr to an anonymous file while it lives, and
// puts stderr back when it goes: for libraries that print their own
// diagnostics where the program has one line to say. release() passes the
// held text on; discard() and the destructor drop it.
class HeldStderr {
 public:
  HeldStderr();
  ~HeldStderr();
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;

  // Puts stderr back and writes the held text to it.
  void release();
  // Puts stderr back and drops the held text.
  void discard() noexcept;

 private:
  bool restore() noexcept;

  int nSaved = -1;
  int nHeld = -1;
};

}  // namespace ws
