/*
 * Builds an authority and a server certificate with OpenSSL, or reads them back from disk, and
 * removes their folder at the end if it was a temporary one. The authority is finished first,
 * because an issued server certificate takes its issuer name, key identifier and signature from
 * it. Each certificate gets its fields, then its extensions, then its signature, and write()
 * stores the results. The authority's key is local to the constructor and is not written, so
 * load() cannot bring it back.
 */
#include "testing/test_certificates.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <utility>

namespace ws {
namespace {

// Long enough that a current certificate stays clear of the 30-day expiry
// warning that wsdiag gives.
constexpr long kValidSeconds = 90L * 24 * 3600;
// This lies inside the 30-day window above, while the certificate itself is still valid.
constexpr long kExpiringSoonSeconds = 10L * 24 * 3600;
// Clocks of client and server may differ a little.
constexpr long kBackdateSeconds = 3600;

struct BioFree {
  void operator()(BIO* pBio) const { BIO_free(pBio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// ERR_get_error() takes the oldest entry off OpenSSL's queue; with an empty queue, as can happen
// after a failed open(), the message carries cWhat alone.
[[noreturn]] void fail(const std::string& cWhat) {
  const unsigned long nCode = ERR_get_error();
  char cDetail[256] = "";
  if (nCode != 0) ERR_error_string_n(nCode, cDetail, sizeof cDetail);
  throw std::runtime_error("test certificates: " + cWhat +
                           (nCode ? std::string(": ") + cDetail : ""));
}

void check(bool lOk, const char* cWhat) {
  if (!lOk) fail(cWhat);
}

EvpPkeyPtr newKey() {
  EvpPkeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

void setRandomSerial(X509* pCert) {
  unsigned char aBytes[16];
  check(RAND_bytes(aBytes, sizeof aBytes) == 1, "serial");
  aBytes[0] &= 0x7f;  // a positive number
  BIGNUM* pSerial = BN_bin2bn(aBytes, sizeof aBytes, nullptr);
  check(pSerial && BN_to_ASN1_INTEGER(pSerial, X509_get_serialNumber(pCert)), "serial");
  BN_free(pSerial);
}

// X509_add_ext() stores a copy, so the extension is freed before the result is checked, and a
// throw leaks nothing. pContext gives values such as "hash" and "keyid" the certificates they are
// worked out from.
void addExtension(X509* pCert, X509V3_CTX* pContext, int nNid, const std::string& cValue) {
  X509_EXTENSION* pExtension = X509V3_EXT_conf_nid(nullptr, pContext, nNid, cValue.c_str());
  check(pExtension != nullptr, "certificate extension");
  const int nAdded = X509_add_ext(pCert, pExtension, -1);
  X509_EXTENSION_free(pExtension);
  check(nAdded == 1, "certificate extension");
}

std::string subjectAltNames(const std::vector<std::string>& aNames) {
  std::string cList;
  for (const std::string& cName : aNames) {
    unsigned char aAddress[16];
    const bool lIp = inet_pton(AF_INET, cName.c_str(), aAddress) == 1 ||
                     inet_pton(AF_INET6, cName.c_str(), aAddress) == 1;
    if (!cList.empty()) cList += ',';
    cList += (lIp ? "IP:" : "DNS:") + cName;
  }
  return cList;
}

// A certificate for subjectKey named cCommonName, signed by the issuer (itself
// when pIssuer is null).
X509Ptr newCertificate(EVP_PKEY* pSubjectKey, const std::string& cCommonName, X509* pIssuer) {
  X509Ptr cert(X509_new());
  check(cert != nullptr, "certificate");
  X509* pCert = cert.get();
  // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
  check(X509_set_version(pCert, 2) == 1, "certificate version");
  setRandomSerial(pCert);
  X509_gmtime_adj(X509_getm_notBefore(pCert), -kBackdateSeconds);
  X509_gmtime_adj(X509_getm_notAfter(pCert), kValidSeconds);
  check(X509_set_pubkey(pCert, pSubjectKey) == 1, "public key");
  X509_NAME* pName = X509_get_subject_name(pCert);
  X509_NAME_add_entry_by_txt(pName, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("wscheck tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(cCommonName.c_str()), -1, -1,
                             0);
  // The issuer name is copied, so a self-signed certificate needs its own subject filled in before
  // this line.
  check(X509_set_issuer_name(pCert, X509_get_subject_name(pIssuer ? pIssuer : pCert)) == 1,
        "issuer name");
  return cert;
}

// The signature covers dates, names and extensions, so a change to them after this call would
// invalidate it. X509_sign() returns the size of the signature, hence the test for more than zero.
void sign(X509* pCert, EVP_PKEY* pIssuerKey) {
  check(X509_sign(pCert, pIssuerKey, EVP_sha256()) > 0, "signature");
}

void writePem(const std::filesystem::path& path, mode_t nMode,
              const std::function<int(BIO*)>& fnWrite) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, nMode);
  check(fd >= 0, ("cannot write " + path.string()).c_str());
  fchmod(fd, nMode);  // a file that was there before keeps its mode otherwise
  // BIO_CLOSE hands the descriptor to the BIO, which closes it even when a later check throws;
  // only when no BIO was made must it be closed by hand.
  BioPtr bio(BIO_new_fd(fd, BIO_CLOSE));
  if (!bio) close(fd);
  check(bio != nullptr, ("cannot write " + path.string()).c_str());
  check(fnWrite(bio.get()) == 1, ("cannot write " + path.string()).c_str());
}

X509Ptr readCertificate(const std::filesystem::path& path) {
  BioPtr bio(BIO_new_file(path.c_str(), "r"));
  check(bio != nullptr, ("cannot read " + path.string()).c_str());
  X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  check(cert != nullptr, ("no certificate in " + path.string()).c_str());
  return cert;
}

std::filesystem::path newTemporaryFolder() {
  // mkdtemp() replaces the six X's in place and creates the folder for its owner only, so
  // cTemplate holds the real path afterwards.
  std::string cTemplate = (std::filesystem::temp_directory_path() / "wscheck-tls-XXXXXX").string();
  if (!mkdtemp(cTemplate.data()))
    throw std::runtime_error("test certificates: no temporary folder");
  return cTemplate;
}

}  // namespace

TestCertificates::TestCertificates(const std::vector<std::string>& aNames,
                                   std::filesystem::path folder, ServerCertificate eKind) {
  if (folder.empty()) {
    folderPath = newTemporaryFolder();
    lRemoveFolder = true;
  } else {
    std::filesystem::create_directories(folder);
    folderPath = std::move(folder);
  }

  EvpPkeyPtr caKey = newKey();
  caCert = newCertificate(caKey.get(), "wscheck test authority", nullptr);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, caCert.get(), caCert.get(), nullptr, nullptr, 0);
  addExtension(caCert.get(), &context, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(caCert.get(), &context, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Must be there before the server certificate is made, whose "keyid" extension copies this
  // identifier.
  addExtension(caCert.get(), &context, NID_subject_key_identifier, "hash");
  sign(caCert.get(), caKey.get());

  serverPrivateKey = newKey();
  const std::string cCommonName = aNames.empty() ? std::string("localhost") : aNames.front();
  const bool lSelfSigned = eKind == ServerCertificate::SelfSigned;
  serverCert =
      newCertificate(serverPrivateKey.get(), cCommonName, lSelfSigned ? nullptr : caCert.get());
  // Both ends move, so that the period still runs forward, from 180 to 90 days ago. Moving only
  // the end would put it before the start, which newCertificate() set to an hour ago.
  if (eKind == ServerCertificate::Expired) {
    X509_gmtime_adj(X509_getm_notBefore(serverCert.get()), -2 * kValidSeconds);
    X509_gmtime_adj(X509_getm_notAfter(serverCert.get()), -kValidSeconds);
  } else if (eKind == ServerCertificate::ExpiringSoon) {
    X509_gmtime_adj(X509_getm_notAfter(serverCert.get()), kExpiringSoonSeconds);
  }
  X509* pIssuer = lSelfSigned ? serverCert.get() : caCert.get();
  X509V3_set_ctx(&context, pIssuer, serverCert.get(), nullptr, nullptr, 0);
  addExtension(serverCert.get(), &context, NID_basic_constraints, "critical,CA:FALSE");
  addExtension(serverCert.get(), &context, NID_key_usage, "critical,digitalSignature");
  addExtension(serverCert.get(), &context, NID_ext_key_usage, "serverAuth");
  addExtension(serverCert.get(), &context, NID_subject_key_identifier, "hash");
  if (!lSelfSigned) addExtension(serverCert.get(), &context, NID_authority_key_identifier, "keyid");
  if (!aNames.empty())
    addExtension(serverCert.get(), &context, NID_subject_alt_name, subjectAltNames(aNames));
  sign(serverCert.get(), lSelfSigned ? serverPrivateKey.get() : caKey.get());

  write();
}

// lRemoveFolder keeps its default of false, so the loaded files outlive the object. Dates are not
// checked here; isCurrent() does that.
TestCertificates TestCertificates::load(const std::filesystem::path& folder) {
  TestCertificates certificates;
  certificates.folderPath = folder;
  certificates.caCert = readCertificate(folder / kCaFile);
  certificates.serverCert = readCertificate(folder / kServerFile);
  BioPtr bio(BIO_new_file((folder / kServerKeyFile).c_str(), "r"));
  check(bio != nullptr, "cannot read the server key");
  certificates.serverPrivateKey.reset(
      PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  check(certificates.serverPrivateKey != nullptr, "no private key in the server key file");
  return certificates;
}

// X509_cmp_current_time() returns 0 for a date it cannot read, which counts as not current. Only
// the end date is looked at, not the start.
bool TestCertificates::isCurrent() const {
  return X509_cmp_current_time(X509_get0_notAfter(serverCert.get())) > 0;
}

TestCertificates::~TestCertificates() {
  if (!lRemoveFolder) return;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folderPath, ignored);
}

// Clearing the source's flag passes on the duty to remove the folder; otherwise the source's
// destructor would delete files this object still uses.
TestCertificates::TestCertificates(TestCertificates&& other) noexcept
    : folderPath(std::move(other.folderPath)),
      lRemoveFolder(std::exchange(other.lRemoveFolder, false)),
      caCert(std::move(other.caCert)),
      serverCert(std::move(other.serverCert)),
      serverPrivateKey(std::move(other.serverPrivateKey)) {}

void TestCertificates::write() const {
  writePem(caFile(), 0644, [&](BIO* pBio) { return PEM_write_bio_X509(pBio, caCert.get()); });
  writePem(folderPath / kServerFile, 0644,
           [&](BIO* pBio) { return PEM_write_bio_X509(pBio, serverCert.get()); });
  // The null cipher writes the key unencrypted, so load() needs no passphrase; mode 0600 limits
  // the file to its owner.
  writePem(folderPath / kServerKeyFile, 0600, [&](BIO* pBio) {
    return PEM_write_bio_PrivateKey(pBio, serverPrivateKey.get(), nullptr, nullptr, 0, nullptr,
                                    nullptr);
  });
}

}  // namespace ws
