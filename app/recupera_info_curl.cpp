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

struct Reply {
  Value CREPLY;
  Value HREPLY;
};

// The transfer: the body of the answer when libcurl completed it, whatever
// its HTTP status, less a leading byte-order mark, and its decoded Value,
// read while the body arrived; nil and the reply rule's Value of no reply
// when it failed. The download buffer becomes the reply text as it is,
// without a copy. The transport policy rules the transfer as it rules the
// request object: trust, the stall rule, the reply size cap, proxy, coding,
// no redirects.
Reply transfer(CurlHandle& HCURL, const ServiceRequest& request, const Value& AHEADERS) {
  prepareCurlTransfer(HCURL, request, AHEADERS);
  Reply reply;
  {
    ArrivingReply arriving;
    HCURL.setBodyListener([&](std::string_view cBody, std::int64_t nAnnouncedBytes) {
      arriving.bodySoFar(cBody, nAnnouncedBytes);
    });
    if (HCURL.perform() == 0) {
      TextBuffer download = HCURL.handOverDownload();
      skipByteOrderMark(download);
      reply.HREPLY = arriving.replyValue(download.view());
      reply.CREPLY = download.takeValue();
    } else {
      reply.HREPLY = replyValue(std::nullopt);
    }
    HCURL.setBodyListener(nullptr);  // it refers to the reader, which ends here
  }
  HCURL.cleanUp();
  return reply;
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
  // then the reply text it became. The reply is decoded as it arrives.
  Reply reply;
  {
    CurlHandle HCURL;
    oFrame.setLocal(kHCurl, Value::pointer(&HCURL));
    const WaitingForService wait(kCurlTitle);
    reply = transfer(HCURL, request, AHEADERS);
    oFrame.setLocal(kHCurl, Value());
  }
  locals.set(QueryLocals::kCReply, reply.CREPLY);

  oFrame.mark();
  locals.set(QueryLocals::kHReply, reply.HREPLY);
  oFrame.mark();
  XBROWSE(reply.HREPLY, std::string(kCurlTitle));
  return {};
}

}  // namespace ws
