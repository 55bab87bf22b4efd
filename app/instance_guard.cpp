/*
 * Derives an upper-case id from the program's file name and requests a quit at start-up when a
 * guard of that name already exists.
 */
#include "app/instance_guard.h"

#include "platform/named_guard.h"
#include "platform/program_file.h"
#include "runtime/module_statics.h"
#include "runtime/quit_request.h"
#include "values/ascii_case.h"

namespace ws {

// "/opt/My Tool.v2.bin" gives "MY TOOL.V2": only the last extension goes. Without a slash, npos +
// 1 wraps to 0 and the whole path is the name.
std::string instanceIdOf(std::string_view cProgramPath) {
  std::string_view cName = cProgramPath.substr(cProgramPath.find_last_of('/') + 1);
  if (const auto nDot = cName.find_last_of('.'); nDot != std::string_view::npos)
    cName = cName.substr(0, nDot);
  const auto nFirst = cName.find_first_not_of(' ');
  if (nFirst == std::string_view::npos) return {};
  cName = cName.substr(nFirst, cName.find_last_not_of(' ') - nFirst + 1);
  return asciiUpperCase(cName);
}

const std::string& instanceId() {
  static const std::string cId = instanceIdOf(programFilePath());
  return cId;
}

void CHECKEXEMUTEX() {
  if (NamedGuard::openExisting(instanceId())) requestQuit();
}

namespace {
// This module's process-wide state, as the error report counts it: the instance id.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
