#include "json/reply_reader_thread.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "json/json_reader.h"
#include "json/reply.h"
#include "json/text_window.h"

namespace ws {

// What the two threads share; everything but the thread itself is guarded
// by the mutex.
struct ReplyReaderThread::Shared {
  std::mutex mutex;
  std::condition_variable cvBytes;  // the reader waits for bytes or the end
  std::condition_variable cvRoom;   // the feeder waits for the reader to catch up
  std::string cWaiting;             // appended, not yet taken by the reader
  std::size_t nCut = 0;             // where the text so far can be read up to
  bool lEnded = false;              // no more bytes will come
  bool lStopped = false;            // the reply is dropped
  bool lReaderWaits = false;
  bool lReadsNoMore = false;   // the reader has ended before the text did
  bool lLeftToCaller = false;  // the text gave no cut for too long
  Value hResult;
  std::exception_ptr pFailure;
  std::thread reader;

  void readUntilEnded();
  // The bytes waiting, swapped into cInto, and the cut; false once the
  // reader should end.
  bool takeWaiting(std::string& cInto, std::size_t& nCutNow, bool& lLast);
  // The reader takes no more bytes, and a feeder that waits for room goes
  // on. The mutex is held.
  void takeNoMore();
};

bool ReplyReaderThread::Shared::takeWaiting(std::string& cInto, std::size_t& nCutNow, bool& lLast) {
  std::unique_lock lock(mutex);
  lReaderWaits = true;
  cvBytes.wait(lock, [&] { return lStopped || lEnded || !cWaiting.empty(); });
  lReaderWaits = false;
  if (lStopped) return false;
  cInto.clear();
  cInto.swap(cWaiting);
  nCutNow = nCut;
  lLast = lEnded;
  cvRoom.notify_one();
  return true;
}

void ReplyReaderThread::Shared::takeNoMore() {
  lReadsNoMore = true;
  cWaiting.clear();
  cvRoom.notify_one();
}

void ReplyReaderThread::Shared::readUntilEnded() {
  try {
    JsonStreamReader oReader;
    TextWindow window;
    std::string cTaken;
    std::size_t nCutNow = 0;
    bool lLast = false;
    while (!lLast && !oReader.done()) {
      if (!takeWaiting(cTaken, nCutNow, lLast)) return;
      window.add(cTaken);
      oReader.advanceTo(window.text(), window.base(), nCutNow);
      window.letGoBefore(oReader.bytesRead());
      // A text without a cut (one long string, nesting without commas) would
      // be held here a second time, beside the caller's whole text: the
      // caller reads it instead.
      if (window.base() + window.text().size() - oReader.bytesRead() > kMaxUnreadBytes) {
        const std::lock_guard lock(mutex);
        lLeftToCaller = true;
        takeNoMore();
        return;
      }
    }
    // Once the first value has ended, the rest of the text is never read.
    Value hReply = replyValue(oReader, window.text(), window.base());
    const std::lock_guard lock(mutex);
    hResult = std::move(hReply);
    takeNoMore();
  } catch (...) {
    const std::lock_guard lock(mutex);
    pFailure = std::current_exception();
    takeNoMore();
  }
}

ReplyReaderThread::ReplyReaderThread() : shared(std::make_unique<Shared>()) {}

ReplyReaderThread::~ReplyReaderThread() {
  {
    const std::lock_guard lock(shared->mutex);
    shared->lStopped = true;
  }
  shared->cvBytes.notify_one();
  if (shared->reader.joinable()) shared->reader.join();
}

bool ReplyReaderThread::append(std::string_view cSoFar) {
  if (lNoThread) return false;
  if (cSoFar.size() <= nTaken) return true;
  const std::string_view cMore = cSoFar.substr(nTaken);
  if (lReaderDone) {  // nothing more to copy or to look for cuts in
    nTaken = cSoFar.size();
    return true;
  }
  Shared& s = *shared;
  if (!s.reader.joinable()) {
    try {
      s.reader = std::thread([&s] { s.readUntilEnded(); });
    } catch (const std::system_error&) {
      lNoThread = true;
      return false;
    }
  }
  // The search for the cut runs here, on the thread that has time to spare
  // while the bytes come, rather than on the reader's.
  const std::size_t nCut = cuts.cutIn(cSoFar);
  bool lWake = false;
  {
    std::unique_lock lock(s.mutex);
    s.cvRoom.wait(lock, [&] { return s.cWaiting.size() < kMaxWaitingBytes || s.lReadsNoMore; });
    if (!s.lReadsNoMore) s.cWaiting.append(cMore);
    s.nCut = nCut;
    lWake = s.lReaderWaits;
    lReaderDone = s.lReadsNoMore;
  }
  nTaken += cMore.size();
  if (lWake) s.cvBytes.notify_one();
  return true;
}

std::size_t ReplyReaderThread::bytesTaken() const noexcept {
  return nTaken;
}

Value ReplyReaderThread::finish(std::string_view cWhole) {
  Shared& s = *shared;
  // No byte came, no thread could start, or the whole text is not the one
  // the bytes came from.
  if (!s.reader.joinable() || cWhole.size() < nTaken) return replyValue(cWhole);
  append(cWhole);
  {
    const std::lock_guard lock(s.mutex);
    s.lEnded = true;
  }
  s.cvBytes.notify_one();
  s.reader.join();
  if (s.pFailure) std::rethrow_exception(s.pFailure);
  if (s.lLeftToCaller) return replyValue(cWhole);
  return std::move(s.hResult);
}

}  // namespace ws
