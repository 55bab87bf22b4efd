#include "app/recupera_info.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "app/query_steps.h"
#include "app/tole_auto.h"
#include "browser/xbrowse.h"
#include "json/reply.h"
#include "net/arriving_body.h"
#include "runtime/error_launch.h"
#include "runtime/protected_section.h"
#include "ui/message_box.h"

namespace ws {

namespace {

constexpr const char* kRequestProgId = "MSXML2.XMLHTTP";
enum OwnSlot { kOHttp = QueryLocals::kFirstOwn };

// A member call on what CREATEOBJECT gave. That is the wrapper unless the
// error handler substituted something else for a failed creation; a call on
// anything else is the failure a message to a non-object raises.
Value callMember(const Value& oHttp, std::string_view cMember, std::span<const Value> aArgs,
                 std::initializer_list<std::size_t> aSecretAt = {}) {
  if (oHttp.isObject())
    if (auto* pWrapper = dynamic_cast<win_oleAuto*>(&oHttp.objectRef()))
      return pWrapper->call(cMember, aArgs, aSecretAt);
  Ref<ErrorRecord> oError = makeErrorRecord("BASE", kGenNoMethod, 1004, cMember);
  oError->ARGS = Value::array({oHttp});
  oError->CANSUBSTITUTE = Value::logical(true);
  return raiseError(oError);
}

void openRequest(const Value& oHttp, const ServiceRequest& request) {
  const Value aOpen[] = {Value::string("POST"), Value::string(request.CENDPOINT),
                         Value::logical(false)};
  callMember(oHttp, "OPEN", aOpen);
  for (const HeaderField& header : automationHeaders(request)) {
    const Value aHeader[] = {Value::string(header.cName), Value::string(header.cValue)};
    if (header.cName == "authorization")
      callMember(oHttp, "SETREQUESTHEADER", aHeader, {1});
    else
      callMember(oHttp, "SETREQUESTHEADER", aHeader);
  }
}

// Hands the request object's body to the decoder while SEND reads it, and
// notes the text the body became.
class ObjectBodyListener final : public ArrivingBodyListener {
 public:
  ObjectBodyListener(ArrivingReply& arriving, std::string_view& cHandedOver)
      : arriving(arriving), cHandedOver(cHandedOver) {}
  void bodySoFar(std::string_view cBodySoFar, std::int64_t nAnnouncedBytes) override {
    arriving.bodySoFar(cBodySoFar, nAnnouncedBytes);
  }
  void bodyHandedOver(std::string_view cReplyText) override { cHandedOver = cReplyText; }

 private:
  ArrivingReply& arriving;
  std::string_view& cHandedOver;
};

}  // namespace

Value RECUPERAINFO() {
  CallFrame oFrame("RECUPERAINFO");
  ServiceRequest request = beginServiceRequest(today());
  QueryLocals locals(oFrame, request);
  oFrame.local(Value());  // OHTTP

  oFrame.mark();
  if (!connectionConfirmed()) return {};
  oFrame.mark();
  if (!requestCompleted(request)) return {};
  locals.fill(request);

  oFrame.mark();
  const Value OHTTP = CREATEOBJECT(kRequestProgId);
  oFrame.setLocal(kOHttp, OHTTP);
  oFrame.mark();
  openRequest(OHTTP, request);

  oFrame.mark();
  const Value aSend[] = {Value::string(request.ENVIAR)};
  bool lSendFailed = false;
  std::optional<ArrivingReply> arriving(std::in_place);
  std::string_view cHandedOver;
  {
    const WaitingForService wait(kAutomationTitle);
    const ObjectBodyListener listener(*arriving, cHandedOver);
    lSendFailed = protectedSection([&] { callMember(OHTTP, "SEND", aSend, {0}); }).has_value();
  }
  if (lSendFailed) {
    arriving.reset();  // what was decoded of a failed transfer is no reply
    MSGINFO({Value::string(kSendFailedText)});
  }

  oFrame.mark();
  // Anything but a text counts as no reply.
  const Value CREPLY = callMember(OHTTP, "RESPONSETEXT", {});
  Value HREPLY;
  if (CREPLY.isString()) {
    locals.set(QueryLocals::kCReply, CREPLY);
    // The reply text is the body itself when the object passes it on as it
    // stands (well-formed UTF-8, as the service sends); any other text
    // (another charset, ill-formed bytes) is decoded afresh, so the Value is
    // always that of the reply text.
    const std::string_view cReply = CREPLY.str();
    const bool lSameText =
        cReply.data() == cHandedOver.data() && cReply.size() == cHandedOver.size();
    HREPLY = arriving && lSameText ? arriving->replyValue(cReply) : replyValue(cReply);
    locals.set(QueryLocals::kHReply, HREPLY);
  } else {
    MSGINFO({Value::string(kInvalidReplyText)});
  }

  oFrame.mark();
  XBROWSE(HREPLY, std::string(kAutomationTitle));
  return {};
}

}  // namespace ws
