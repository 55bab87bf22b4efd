#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/query_target.h"
#include "tests/support/curl_test_fixture.h"
#include "tests/support/xbrowse_window_fixture.h"
#include "values/date.h"

namespace ws {

// The account of config/wscheck.ini, which the build puts beside the test
// programs, where the queries read it.
inline const ServiceAccount kShippedAccount{"qorvendatix", "PwcKuraBin"};

// A small invoice reply and the keys the browser shows for it.
inline const std::string kInvoiceReply =
    R"({"estado":"ok","ejercicio":"2026","facturas":[{"numero":1021,"total":134.32}],)"
    R"("cliente":{"nombre":"Jos\u00e9"}})";
inline const std::vector<std::string> kInvoiceKeys = {"estado", "ejercicio", "facturas", "cliente"};

// A reply of the service's shape, long enough (about 300 kB) to arrive in
// many pieces: a list of 3000 invoices, accented and with \u escapes, and
// the "estado" and "total" keys around it.
inline std::string longInvoiceList() {
  std::string cRecords;
  for (int i = 0; i < 3000; ++i) {
    if (i) cRecords += ',';
    cRecords += R"({"numero":)" + std::to_string(1000 + i) +
                R"(,"cliente":"Jos\u00e9 )"
                "\xC3\x91\xC3\xBA\xC3\xB1"
                R"(ez","importe":)" +
                std::to_string(i) + R"(.25,"nota":"a,\"b\"\\"})";
  }
  return R"({"estado":"ok","facturas":[)" + cRecords + R"(],"total":3000})";
}

// Both queries post the same request: the compact body with this year and the
// shipped account, to the service path.
inline void expectServiceRequest(const RecordedRequest& request) {
  expectQueryPost(request, R"({"ano":")" + std::to_string(today().nYear) +
                               R"(","usua":"qorvendatix","pass":"PwcKuraBin"})");
}

inline HttpsTestServiceOptions shippedAccountService() {
  HttpsTestServiceOptions options;
  options.account = kShippedAccount;
  return options;
}

// What one query showed: every modal window in order, and what the data
// browser held when it opened.
struct QueryRun {
  std::vector<test::SeenWindow> aSeen;
  test::WindowState browser;
  int nBrowsers = 0;

  std::vector<std::string> titles() const {
    std::vector<std::string> aTitles;
    for (const test::SeenWindow& seen : aSeen)
      aTitles.push_back(seen.cTitle.toStdString());
    return aTitles;
  }
  // The texts of the message boxes, in order.
  std::vector<std::string> messages() const {
    std::vector<std::string> aTexts;
    for (const test::SeenWindow& seen : aSeen)
      if (seen.cClass == "QMessageBox") aTexts.push_back(seen.cText.toStdString());
    return aTexts;
  }
  // The first column of the browser's rows: the keys of a map.
  std::vector<std::string> keys() const {
    std::vector<std::string> aKeys;
    for (const std::vector<std::string>& aRow : browser.aRows)
      aKeys.push_back(aRow.empty() ? std::string() : aRow.front());
    return aKeys;
  }
};

// Runs a query and answers its windows as a user would: Return on a message
// box, Esc on the data browser once its contents are recorded.
inline QueryRun runQuery(const std::function<void()>& query) {
  QueryRun run;
  const test::Step answer = [&run](QWidget& window) {
    if (qobject_cast<QMessageBox*>(&window)) {
      test::pressKey(Qt::Key_Return)(window);
      return;
    }
    ++run.nBrowsers;
    test::look(run.browser)(window);
  };
  run.aSeen = test::driveModals(query, std::vector<test::Step>(6, answer));
  return run;
}

// A query against a loopback service holding the shipped account, whose
// authority the program trusts through SSL_CERT_FILE.
class QueryOverService : public ::testing::Test {
 protected:
  explicit QueryOverService(HttpsTestServiceOptions options = shippedAccountService())
      : service(std::move(options)), trust(service.caFile().string()), target(service.url()) {}

  HttpsTestService service;
  ScopedCertFile trust;
  test::ScopedQueryTarget target;
};

}  // namespace ws
