#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "testing/scripted_reply.h"
#include "testing/service_account.h"
#include "tools/diagnosis.h"

// What wsdiag's tests share: the account in a settings file of the test's
// own, and replies shaped like the service's.

namespace ws::test {

inline const ServiceAccount kDiagAccount{"ana.núñez", "Clave-Ñandú-2026"};
inline constexpr std::chrono::milliseconds kDiagWindow{1500};

// A map whose main key holds records, with accented text in raw UTF-8 and in
// \u escapes.
inline std::string invoices(const std::string& cThirdClient = "Peñalara S.L.") {
  std::string cBody = R"({"estado":"ok","facturas":[)";
  const std::string aClients[] = {"Construcciones \u00c1vila", "Café Niño y Cía", cThirdClient};
  for (int n = 0; n < 3; ++n)
    cBody += (n ? "," : "") + std::string(R"({"numero":)") + std::to_string(1001 + n) +
             R"(,"cliente":")" + aClients[n] + R"(","total":1234.5)" + std::to_string(n) +
             R"(,"lineas":[{"concepto":"Revisi\u00f3n","importe":99.90}]})";
  return cBody + "]}";
}

inline ScriptedReply answer(int nStatus, std::string cBody, std::vector<std::string> aExtra = {}) {
  return {nStatus, "application/json; charset=utf-8", std::move(cBody), ReplyFault::None,
          std::move(aExtra)};
}

// A settings file with the test's account in a folder of its own.
class WsdiagRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(settingsFile()) << "[account]\nuser=" << kDiagAccount.cUser
                                  << "\npassword=" << kDiagAccount.cPassword << "\n";
  }
  std::string settingsFile() const { return folder.filePath("wscheck.ini").toStdString(); }
  // Options for a run against cEndpoint with this test's settings.
  DiagnosisOptions optionsFor(const std::string& cEndpoint) const {
    DiagnosisOptions options;
    options.cEndpoint = cEndpoint;
    options.cProbeHost = "localhost";
    options.settingsFile = settingsFile();
    return options;
  }
  QTemporaryDir folder;
};

}  // namespace ws::test
