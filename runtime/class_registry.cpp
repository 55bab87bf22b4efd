#include "runtime/class_registry.h"

#include <algorithm>
#include <mutex>

#include "runtime/module_statics.h"

namespace ws {

namespace {

struct ClassRegistry {
  std::mutex lock;  // classes may first be used on a worker thread
  std::vector<std::string> aNames;
};

ClassRegistry& registry() {
  static ClassRegistry classes;
  return classes;
}

}  // namespace

int joinClassRegistry(std::string_view cClassName) {
  ClassRegistry& classes = registry();
  const std::lock_guard guard(classes.lock);
  const auto found = std::find(classes.aNames.begin(), classes.aNames.end(), cClassName);
  if (found != classes.aNames.end()) return static_cast<int>(found - classes.aNames.begin()) + 1;
  classes.aNames.emplace_back(cClassName);
  return static_cast<int>(classes.aNames.size());
}

std::string registeredClassName(int nNumber) {
  ClassRegistry& classes = registry();
  const std::lock_guard guard(classes.lock);
  if (nNumber < 1 || nNumber > static_cast<int>(classes.aNames.size())) return {};
  return classes.aNames[nNumber - 1];
}

std::vector<std::string> registeredClassNames() {
  ClassRegistry& classes = registry();
  const std::lock_guard guard(classes.lock);
  return classes.aNames;
}

namespace {
// This module's process-wide state, as the error report counts it: the class registry.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
