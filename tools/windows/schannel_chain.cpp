/*
 * Turns the text fields libcurl keeps for each certificate of a handshake into dated facts, puts
 * the server's certificate first and reads the names it serves. seenChain drives the work: each
 * field list goes through factsOf, then the front certificate's PEM text goes to alternativeNames.
 * Nothing is shared between calls, and results are copied into strings, so they outlive the curl
 * handle. namesServe is separate and judges a host against names gathered earlier.
 */
#include "tools/windows/schannel_chain.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/windows/wide_text.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

// "2026-12-14 21:52:10 GMT", as libcurl writes a certificate's dates.
std::optional<std::int64_t> certificateEpoch(const std::string& cDate) {
  // For the date above the result is 20801 days * 86400 + 78730 seconds = 1797285130. All six
  // numbers must be read; the zone after them is ignored and the time taken as UTC.
  int nYear = 0;
  unsigned nMonth = 0, nDay = 0;
  int nHour = 0, nMinute = 0, nSecond = 0;
  if (std::sscanf(cDate.c_str(), "%d-%u-%u %d:%d:%d", &nYear, &nMonth, &nDay, &nHour, &nMinute,
                  &nSecond) != 6)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(nYear), std::chrono::month(nMonth),
                                         std::chrono::day(nDay)};
  // Refuses days the calendar lacks, such as 30 February, which sscanf lets through.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date).time_since_epoch().count() * 86400LL + nHour * 3600LL +
         nMinute * 60LL + nSecond;
}

// The first line with the label wins, and an absent label gives an empty string. The colon is part
// of the match, so a longer label that merely begins with cName is not taken.
std::string fieldOf(const curl_slist* pFields, const std::string& cName) {
  for (const curl_slist* p = pFields; p; p = p->next) {
    const std::string cLine = p->data;
    if (cLine.starts_with(cName + ":")) return cLine.substr(cName.size() + 1);
  }
  return {};
}

CertificateFacts factsOf(const curl_slist* pFields) {
  CertificateFacts facts;
  facts.cSubject = fieldOf(pFields, "Subject");
  facts.cIssuer = fieldOf(pFields, "Issuer");
  const std::string cStart = fieldOf(pFields, "Start Date");
  const std::string cEnd = fieldOf(pFields, "Expire Date");
  facts.cNotBefore = cStart.substr(0, 10);
  facts.cNotAfter = cEnd.substr(0, 10);
  // An unreadable end date leaves the epoch and the days left at their defaults.
  if (const std::optional<std::int64_t> nEnd = certificateEpoch(cEnd)) {
    facts.nNotAfterEpoch = *nEnd;
    // One second past the end gives -((1 + 86399) / 86400) = -1, where plain division would give 0
    // and inspectTls, which tests for below zero, would miss the expiry.
    const std::int64_t nLeft = *nEnd - std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
    // Whole days, a part of a day past the end counting as a day ago.
    facts.nDaysLeft = static_cast<int>(nLeft >= 0 ? nLeft / 86400 : -((-nLeft + 86399) / 86400));
  }
  return facts;
}

// The subject alternative names of a PEM certificate, by the system's
// decoder; nothing when it cannot be read.
std::optional<std::vector<std::string>> alternativeNames(const std::string& cPem) {
  DWORD nBytes = 0;
  // The first call only asks for the decoded size; the second fills the buffer.
  if (!CryptStringToBinaryA(cPem.data(), static_cast<DWORD>(cPem.size()), CRYPT_STRING_BASE64HEADER,
                            nullptr, &nBytes, nullptr, nullptr))
    return std::nullopt;
  std::vector<BYTE> aDer(nBytes);
  if (!CryptStringToBinaryA(cPem.data(), static_cast<DWORD>(cPem.size()), CRYPT_STRING_BASE64HEADER,
                            aDer.data(), &nBytes, nullptr, nullptr))
    return std::nullopt;
  PCCERT_CONTEXT pCert = CertCreateCertificateContext(X509_ASN_ENCODING, aDer.data(), nBytes);
  if (!pCert) return std::nullopt;
  std::vector<std::string> aNames;
  const PCERT_EXTENSION pExtension = CertFindExtension(
      szOID_SUBJECT_ALT_NAME2, pCert->pCertInfo->cExtension, pCert->pCertInfo->rgExtension);
  CERT_ALT_NAME_INFO* pInfo = nullptr;
  DWORD nInfo = 0;
  // A certificate without this extension still counts as read and gives an empty list, unlike the
  // nullopt of an undecodable one.
  if (pExtension && CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME,
                                        pExtension->Value.pbData, pExtension->Value.cbData,
                                        CRYPT_DECODE_ALLOC_FLAG, nullptr, &pInfo, &nInfo)) {
    for (DWORD n = 0; n < pInfo->cAltEntry; ++n) {
      const CERT_ALT_NAME_ENTRY& entry = pInfo->rgAltEntry[n];
      // Other kinds of entry, IPv6 addresses among them, are skipped.
      if (entry.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME)
        aNames.push_back(utf8FromWide(entry.pwszDNSName));
      else if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == 4)
        aNames.push_back(std::to_string(entry.IPAddress.pbData[0]) + "." +
                         std::to_string(entry.IPAddress.pbData[1]) + "." +
                         std::to_string(entry.IPAddress.pbData[2]) + "." +
                         std::to_string(entry.IPAddress.pbData[3]));
    }
    // The decoder allocated this block itself, because of CRYPT_DECODE_ALLOC_FLAG.
    LocalFree(pInfo);
  }
  CertFreeCertificateContext(pCert);
  return aNames;
}

}  // namespace

SeenChain seenChain(CURL* pEasy) {
  SeenChain seen;
  curl_certinfo* pInfo = nullptr;
  if (curl_easy_getinfo(pEasy, CURLINFO_CERTINFO, &pInfo) != CURLE_OK || !pInfo) return seen;
  std::vector<std::pair<CertificateFacts, std::string>> aSeen;
  for (int n = 0; n < pInfo->num_of_certs; ++n)
    aSeen.emplace_back(factsOf(pInfo->certinfo[n]), fieldOf(pInfo->certinfo[n], "Cert"));
  // The server's certificate is the one no other in the chain names as its
  // issuer; Schannel hands the chain over in the order of its store.
  for (std::size_t n = 0; n < aSeen.size(); ++n) {
    // Self-signed certificates do not count as naming an issuer, so a root listed twice does not
    // rule itself out. For root, intermediate, leaf the swap gives leaf, intermediate, root; only
    // the front place is assured, not the order behind it.
    bool lIssuerOfAnother = false;
    for (std::size_t m = 0; m < aSeen.size(); ++m)
      lIssuerOfAnother |= m != n && aSeen[m].first.cIssuer == aSeen[n].first.cSubject &&
                          aSeen[m].first.cSubject != aSeen[m].first.cIssuer;
    if (!lIssuerOfAnother) {
      std::swap(aSeen[0], aSeen[n]);
      break;
    }
  }
  for (const auto& [facts, cPem] : aSeen)
    seen.aChain.push_back(facts);
  // Must follow the swap, as the names are read from the front certificate.
  if (!aSeen.empty())
    if (std::optional<std::vector<std::string>> aNames = alternativeNames(aSeen.front().second)) {
      seen.aNames = std::move(*aNames);
      seen.lNamesRead = true;
    }
  return seen;
}

bool namesServe(const std::vector<std::string>& aNames, const std::string& cHost) {
  for (const std::string& cName : aNames) {
    if (equalIgnoringAsciiCase(cName, cHost)) return true;
    // For "api.example.com" the part from the first dot, ".example.com", is compared with
    // "*.example.com" less its star; "a.b.example.com" and "example.com" do not match.
    const auto nDot = cHost.find('.');
    if (cName.starts_with("*.") && nDot != std::string::npos &&
        equalIgnoringAsciiCase(std::string_view(cName).substr(1),
                               std::string_view(cHost).substr(nDot)))
      return true;
  }
  return false;
}

}  // namespace ws
