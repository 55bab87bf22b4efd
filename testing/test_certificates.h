#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ws {

struct X509Free {
  void operator()(X509* pCert) const { X509_free(pCert); }
};
struct EvpPkeyFree {
  void operator()(EVP_PKEY* pKey) const { EVP_PKEY_free(pKey); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

// How the server certificate is made: signed by the authority, by its own key
// (no authority vouches for it), signed but past its end date, or signed and
// ending in ten days.
enum class ServerCertificate { Issued, SelfSigned, Expired, ExpiringSoon };

// A throwaway certificate authority and one server certificate it signed,
// kept in memory for the TLS context and written as PEM files into a folder:
// ca.pem (what a client is told to trust), server.pem and server-key.pem.
class TestCertificates {
 public:
  static constexpr const char* kCaFile = "ca.pem";
  static constexpr const char* kServerFile = "server.pem";
  static constexpr const char* kServerKeyFile = "server-key.pem";

  // Makes a new authority and a server certificate for aNames (host names or
  // IP addresses, each one subject alternative name). An empty folder means a
  // fresh temporary one, removed again with this object.
  TestCertificates(const std::vector<std::string>& aNames, std::filesystem::path folder,
                   ServerCertificate eKind = ServerCertificate::Issued);
  // Reads the three files a previous run left in folder.
  static TestCertificates load(const std::filesystem::path& folder);
  ~TestCertificates();
  TestCertificates(TestCertificates&& other) noexcept;
  TestCertificates& operator=(TestCertificates&&) = delete;

  // True while the server certificate has not expired.
  bool isCurrent() const;
  const std::filesystem::path& folder() const { return folderPath; }
  std::filesystem::path caFile() const { return folderPath / kCaFile; }
  X509* serverCertificate() const { return serverCert.get(); }
  EVP_PKEY* serverKey() const { return serverPrivateKey.get(); }

 private:
  TestCertificates() = default;
  void write() const;

  std::filesystem::path folderPath;
  bool lRemoveFolder = false;
  X509Ptr caCert;
  X509Ptr serverCert;
  EvpPkeyPtr serverPrivateKey;
};

}  // namespace ws
