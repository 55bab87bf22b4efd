#pragma once

#include "testing/https_test_service.h"
#include "testing/wsdemo_invoice.h"

namespace ws::test {

// The loopback service that whole programs built for the tests post to: on
// their fixed port, taking only this account, answering with the invoices.
inline HttpsTestServiceOptions invoiceService(const ServiceAccount& account) {
  HttpsTestServiceOptions options;
  options.account = account;
  options.nPort = WSCHECK_E2E_PORT;
  options.defaultReply = {200, "application/json; charset=utf-8", demoInvoiceReply(),
                          ReplyFault::None};
  return options;
}

}  // namespace ws::test
