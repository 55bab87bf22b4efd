#include "app/recupera_info_curl.h"

#include <optional>
#include <string>
#include <vector>

#include "app/query_steps.h"
#include "browser/xbrowse.h"
#include "json/reply.h"
#include "net/curl_handle.h"
#include "net/transport_policy.h"

namespace ws {

namespace {

enum OwnSlot { kAHeaders = QueryLocals::kFirstOwn, kHCurl };

// The transfer: the body of the answer when libcurl completed it, whatever
// its HTTP status, less a leading byte-order mark; nothing when it failed.
// The transport policy rules it as it rules the request object: trust, the
// stall rule, the reply size cap, proxy, coding, no redirects.
std::optional<std::string> transfer(CurlHandle& HCURL, const ServiceRequest& request,
                                    const Value& AHEADERS) {
  prepareCurlTransfer(HCURL, request, AHEADERS);
  std::optional<std::string> CREPLY;
  if (HCURL.perform() == 0) {
    CREPLY = HCURL.takeDownload();
    skipByteOrderMark(*CREPLY);
  }
  HCURL.cleanUp();
  return CREPLY;
}

}  // namespace

Value curlHeaderArray(const ServiceRequest& request) {
  std::vector<Value> aLines;
  for (const std::string& cLine : curlHeaderLines(request))
    aLines.push_back(Value::string(cLine));
  return Value::array(std::move(aLines));
}

void prepareCurlTransfer(CurlHandle& HCURL, const ServiceRequest& request, const Value& AHEADERS) {
  HCURL.setUrl(request.CENDPOINT);
  HCURL.setupDownloadBuffer();
  HCURL.setPeerVerification(Value::integer(1));
  HCURL.followTransportPolicy(transportPolicy());
  HCURL.setPostBody(request.ENVIAR);
  HCURL.setRequestMethod("POST");
  HCURL.setHeaderLines(AHEADERS);
}

Value RECUPERAINFOCURL() {
  CallFrame oFrame("RECUPERAINFOCURL");
  ServiceRequest request = beginServiceRequest(today());
  QueryLocals locals(oFrame, request);
  oFrame.local(Value::array(), Shown::Secret).local(Value());  // AHEADERS, HCURL

  oFrame.mark();
  if (!connectionConfirmed()) return {};
  oFrame.mark();
  if (!requestCompleted(request)) return {};
  locals.fill(request);
  const Value AHEADERS = curlHeaderArray(request);
  oFrame.setLocal(kAHeaders, AHEADERS);

  oFrame.mark();
  // The reply text becomes a Value once the handle has released its buffer,
  // and the transfer's copy goes with it: one text of the answer's size stays.
  Value CREPLY;
  {
    CurlHandle HCURL;
    oFrame.setLocal(kHCurl, Value::pointer(&HCURL));
    std::optional<std::string> cText = transfer(HCURL, request, AHEADERS);
    oFrame.setLocal(kHCurl, Value());
    if (cText) CREPLY = Value::string(*cText);
  }
  locals.set(QueryLocals::kCReply, CREPLY);

  oFrame.mark();
  const Value HREPLY = replyValue(CREPLY.isString() ? std::optional(CREPLY.str()) : std::nullopt);
  locals.set(QueryLocals::kHReply, HREPLY);
  oFrame.mark();
  XBROWSE(HREPLY, std::string(kCurlTitle));
  return {};
}

}  // namespace ws
