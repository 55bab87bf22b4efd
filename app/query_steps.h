#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/query_texts.h"
#include "app/service_request.h"
#include "json/reply_reader_thread.h"
#include "net/transfer_progress.h"
#include "runtime/call_frames.h"
#include "ui/waiting_indicator.h"

namespace ws {

// The probe step of a query: true when the internet is reachable; otherwise
// the probe's message has been shown and the query ends.
bool connectionConfirmed();

// The account step of a query: completes the request with the service account
// of the settings file and hands the file's reply size cap to the transport
// policy. When the file gives no account or a cap that cannot serve, the
// reason (which names the file, never a password) has been shown and the
// query ends.
bool requestCompleted(ServiceRequest& request);

// The locals every query keeps in its call frame, in the order they are
// registered, and the steps that fill them. Everything that carries the
// account is a secret: a report shows only its type.
class QueryLocals {
 public:
  enum Slot { kHReply, kCReply, kHFields, kCEndpoint, kCYear, kUser, kPass, kCBas64, kEnviar };

  QueryLocals(CallFrame& oFrame, const ServiceRequest& request);
  // The account, token and body once the request is complete.
  void fill(const ServiceRequest& request);
  void set(Slot eSlot, const Value& uValue) { oFrame.setLocal(eSlot, uValue); }
  // Further locals of one query come after the common ones.
  static constexpr std::size_t kFirstOwn = kEnviar + 1;

 private:
  CallFrame& oFrame;
};

// The decode step, done while the reply arrives: a stack's body listener
// hands over each piece to a reader on a thread of its own, and the reply
// rule's Value of the whole reply text needs only what had not come yet. The
// text the reader sees is the body less a byte-order mark that starts it, as
// the reply text will be. A failed transfer drops it, and what it decoded
// with it.
//
// Only a body that announced its length is decoded while it arrives: its
// tree is then bounded by a reply the server said it would send whole. A
// body framed by chunks or by the end of the connection may never end, and
// its tree beside it would double what such a body holds before the reply
// size cap stops it; it is decoded once it is complete.
class ArrivingReply {
 public:
  // The body so far, from its first byte, and the length the answer
  // announced (below 0 for none). Throws std::bad_alloc.
  void bodySoFar(std::string_view cBody, std::int64_t nAnnouncedBytes);
  // replyValue(cReply) for the whole reply text, which begins with the text
  // of every piece.
  Value replyValue(std::string_view cReply);

 private:
  ReplyReaderThread reader;
};

// The exchange step's companion: while it lives, a wait of more than a
// second shows the user a window titled as the query's browser, with the
// bytes of the answer so far. It ends before the query shows anything else.
class WaitingForService {
 public:
  explicit WaitingForService(std::string_view cTitle);

 private:
  WaitingIndicator indicator;
  TransferProgressListener listener;
};

}  // namespace ws
