#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace ws {

// Names the extra trust file (SSL_CERT_FILE) for the life of the object, or
// takes it away, and puts the previous setting back afterwards.
class ScopedCertFile {
 public:
  explicit ScopedCertFile(const std::optional<std::string>& cFile) {
    if (const char* cOld = std::getenv("SSL_CERT_FILE")) cPrevious = cOld;
    apply(cFile);
  }
  ~ScopedCertFile() { apply(cPrevious); }
  ScopedCertFile(const ScopedCertFile&) = delete;
  ScopedCertFile& operator=(const ScopedCertFile&) = delete;

 private:
  static void apply(const std::optional<std::string>& cFile) {
    if (cFile)
      setenv("SSL_CERT_FILE", cFile->c_str(), 1);
    else
      unsetenv("SSL_CERT_FILE");
  }
  std::optional<std::string> cPrevious;
};

}  // namespace ws
