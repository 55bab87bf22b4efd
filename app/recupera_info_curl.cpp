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
// its HTTP status, less a leading byte-order mark; nil when it failed. The
// download buffer becomes the reply text as it is, without a copy. The
// transport policy rules the transfer as it rules the request object: trust,
// the stall rule, the reply size cap, proxy, coding, no redirects.
Value transfer(CurlHandle& HCURL, const ServiceRequest& request, const Value& AHEADERS) {
  prepareCurlTransfer(HCURL, request, AHEADERS);
  Value CREPLY;
  if (HCURL.perform() == 0) {
    TextBuffer download = HCURL.handOverDownload();
    skipByteOrderMark(download);
    CREPLY = download.takeValue();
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
  // One text of the answer's size exists at any time: the download buffer,
  // then the reply text it became.
  Value CREPLY;
  {
    CurlHandle HCURL;
    oFrame.setLocal(kHCurl, Value::pointer(&HCURL));
    const WaitingForService wait(kCurlTitle);
    CREPLY = transfer(HCURL, request, AHEADERS);
    oFrame.setLocal(kHCurl, Value());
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
