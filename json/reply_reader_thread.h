#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "json/json_text_scan.h"
#include "values/value.h"

namespace ws {

// Decodes a reply on a thread of its own while its bytes arrive, so that the
// decode runs beside the transfer instead of in its callbacks or after it.
//
// The feeding thread hands over copies of the bytes, and where the text so
// far can be read up to (the cut finder runs there, where the time is
// spare): the reader never sees the caller's buffer, which may grow, move
// or go at any time. It holds only
// the bytes it has not read yet; when it falls more than kMaxWaitingBytes
// behind, append waits for it, so a fast network does not pile the reply up
// a second time beside its text.
class ReplyReaderThread {
 public:
  static constexpr std::size_t kMaxWaitingBytes = std::size_t{2} << 20;
  // Unread text the reader holds at most: a text that gives it nothing to
  // read up to for longer is read by finish, on the caller's thread.
  static constexpr std::size_t kMaxUnreadBytes = std::size_t{32} << 20;

  ReplyReaderThread();
  // Stops the thread and drops what it read: a transfer that failed leaves
  // no reply.
  ~ReplyReaderThread();
  ReplyReaderThread(const ReplyReaderThread&) = delete;
  ReplyReaderThread& operator=(const ReplyReaderThread&) = delete;

  // The reply text so far, from its first byte: it begins with the text of
  // every earlier call, wherever that lives now, and its new bytes are
  // taken. False when no thread could start: nothing is taken then, now or
  // later, and the caller reads the text itself. Throws std::bad_alloc, and
  // the bytes are then not taken.
  bool append(std::string_view cSoFar);
  // How many bytes append has taken in all.
  std::size_t bytesTaken() const noexcept;
  // The reply rule's Value (replyValue) of cWhole, the whole text, which
  // begins with the text of every append: the thread's reading of it, or the
  // text read here when the thread left it (no thread started, no cut for
  // too long).
  // Throws std::bad_alloc when memory ran out on either thread, so that a
  // tree cut short by it never shows. Call once.
  Value finish(std::string_view cWhole);

 private:
  struct Shared;
  std::unique_ptr<Shared> shared;
  JsonCutFinder cuts;
  std::size_t nTaken = 0;
  bool lNoThread = false;
  bool lReaderDone = false;  // the reader takes no more bytes
};

}  // namespace ws
