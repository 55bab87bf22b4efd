#include "runtime/module_statics.h"

#include <atomic>

namespace ws {

namespace {
// A function-local counter is ready whichever module's static initialiser
// joins first.
std::atomic<int>& staticCount() noexcept {
  static std::atomic<int> nCount{0};
  return nCount;
}
}  // namespace

int joinModuleStatics(int nVariables) noexcept {
  return staticCount().fetch_add(nVariables) + nVariables;
}

int moduleStaticCount() noexcept {
  return staticCount().load();
}

}  // namespace ws
