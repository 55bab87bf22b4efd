#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace ws::test {

// Sets one environment variable (or, given nothing, removes it) for the life
// of the object, and puts its previous state back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string cName, const std::optional<std::string>& cValue)
      : cName(std::move(cName)) {
    if (const char* cOld = std::getenv(this->cName.c_str())) cPrevious = cOld;
    apply(cValue);
  }
  ~ScopedEnvironment() { apply(cPrevious); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void apply(const std::optional<std::string>& cValue) const {
    if (cValue)
      setenv(cName.c_str(), cValue->c_str(), 1);
    else
      unsetenv(cName.c_str());
  }

  std::string cName;
  std::optional<std::string> cPrevious;
};

}  // namespace ws::test
