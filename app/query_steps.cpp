/*
 * Carries the steps both service queries share, from the connection probe to the decoding of the
 * reply. A query registers its locals, then probes, completes the request and fills the locals, in
 * that order. False from either check means the message is already shown and the query just
 * returns.
 */
#include "app/query_steps.h"

#include <optional>

#include "app/settings.h"
#include "json/reply.h"
#include "net/internet_probe.h"
#include "net/transport_policy.h"
#include "ui/message_box.h"

namespace ws {

bool connectionConfirmed() {
  if (ISINTERNET()) return true;
  MSGINFO({Value::string(kNoConnectionText)});
  return false;
}

// Both settings are read afresh for each query, and a failure leaves the request untouched.
bool requestCompleted(ServiceRequest& request) {
  const AccountSettings settings = readAccountSettings(settingsPath());
  if (!settings.account) {
    MSGSTOP({Value::string(settings.cError)});
    return false;
  }
  const TransferSettings transfer = readTransferSettings(settingsPath());
  if (!transfer.nMaxReplyBytes) {
    MSGSTOP({Value::string(transfer.cError)});
    return false;
  }
  // Must precede the transfer, whose set-up reads the policy.
  setMaxReplyBytes(*transfer.nMaxReplyBytes);
  completeServiceRequest(request, *settings.account);
  return true;
}

QueryLocals::QueryLocals(CallFrame& oFrame, const ServiceRequest& request) : oFrame(oFrame) {
  // Registration order must match Slot: ENVIAR lands at 8, so a query's own locals start at 9.
  oFrame.local(Value())
      .local(Value())
      .local(Value::map(), Shown::Secret)
      .local(Value::string(request.CENDPOINT))
      .local(Value::string(request.CYEAR))
      .local(Value(), Shown::Secret)
      .local(Value(), Shown::Secret)
      .local(Value(), Shown::Secret)
      .local(Value(), Shown::Secret);
}

void QueryLocals::fill(const ServiceRequest& request) {
  set(kHFields, request.HFIELDS);
  set(kUser, Value::string(request.USER));
  set(kPass, Value::string(request.PASS));
  set(kCBas64, Value::string(request.CBAS64));
  set(kEnviar, Value::string(request.ENVIAR));
}

void ArrivingReply::bodySoFar(std::string_view cBody, std::int64_t nAnnouncedBytes) {
  // An announced length of 0 still passes; only a negative one means none.
  if (nAnnouncedBytes < 0) return;
  // When no thread can start, finish reads the whole text.
  if (const std::optional<std::string_view> cText = bodyPastByteOrderMark(cBody))
    reader.append(*cText);
}

Value ArrivingReply::replyValue(std::string_view cReply) {
  return reader.finish(cReply);
}

// The listener's callback uses the indicator, so the indicator is built first and destroyed last.
WaitingForService::WaitingForService(std::string_view cTitle)
    : indicator(std::string(cTitle)),
      listener([this](std::uint64_t nBytes) { indicator.progress(nBytes); }) {}

}  // namespace ws
