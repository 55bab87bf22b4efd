/*
 * Gathers the facts an error report prints about the call stack, the program, the machine and the
 * runtime. The live functions ask the running process and system, while osVersionName and tasksOf
 * work from their arguments alone and so give repeatable results for fixed input.
 */
#include "errors/report_facts.h"

#include <QtGlobal>
#include <algorithm>

#include "platform/program_file.h"
#include "runtime/class_registry.h"
#include "runtime/memory_stats.h"
#include "runtime/module_statics.h"

namespace ws {

namespace {

// The module-name buffer of the window enumeration holds 100 characters with
// its terminating zero.
constexpr std::size_t kModuleNameLimit = 99;

// Clang is tested first because it defines __GNUC__ too and would otherwise be named GCC.
std::string compilerVersion() {
#if defined(__clang__)
  return "Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
         std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#else
  return "C++ compiler";
#endif
}

}  // namespace

std::vector<FrameFacts> callStackLevels(int nFirst, int nLast) {
  std::vector<FrameFacts> aFrames;
  for (int nLevel = nFirst; nLevel <= nLast; ++nLevel) {
    const CallFrame* frame = frameAt(nLevel);
    if (!frame) {
      // The blank entry keeps positions aligned: entry i is always level nFirst + i, so levels 2
      // to 73 give 72 entries however shallow the stack is.
      aFrames.emplace_back();
      continue;
    }
    aFrames.push_back({std::string(frame->procedure()), std::string(frame->module()), frame->line(),
                       frame->params(), frame->locals()});
  }
  return aFrames;
}

ApplicationFacts liveApplicationFacts() {
  ApplicationFacts facts;
  facts.cProgramPath = programFilePath();
  facts.nProgramSize = fileSizeOf(facts.cProgramPath);
  // qVersion() gives the Qt library loaded at run time, which can differ from the one compiled
  // against.
  facts.cRuntimeVersion = std::string("wscheck " WSCHECK_VERSION " (Qt ") + qVersion() + ")";
  facts.cCompilerVersion = compilerVersion();
  return facts;
}

MachineFacts liveMachineFacts() {
  return {osVersion(), physicalMemoryBytes(), GETTASKS()};
}

RuntimeFacts liveRuntimeFacts() {
  RuntimeFacts facts;
  // The program links no table drivers, so the list stays empty.
  facts.aClasses = registeredClassNames();
  facts.nStaticVariables = moduleStaticCount();
  facts.nMemoryInUse = memoryInUse();
  facts.nMemoryHighest = memoryHighest();
  return facts;
}

std::string CWINVERSION() {
  return osVersionName(osVersion(), kBuild64Bit);
}

std::string osVersionName(const OsVersion& os, bool l64Bit) {
  return os.cName + (l64Bit ? " 64 " : " 32 ") + "Bits";
}

std::vector<std::string> GETTASKS() {
  return tasksOf(desktopWindows());
}

std::vector<std::string> tasksOf(const std::vector<DesktopWindow>& aWindows) {
  std::vector<std::string> aModules;
  std::vector<std::string> aTasks;
  for (const DesktopWindow& window : aWindows) {
    // Cut before the comparison, so names that differ only after 99 characters count as one
    // module.
    const std::string cModule = window.cModule.substr(0, kModuleNameLimit);
    if (std::find(aModules.begin(), aModules.end(), cModule) != aModules.end()) continue;
    aModules.push_back(cModule);
    aTasks.push_back(window.cTitle + ", " + cModule);
  }
  // Sorting waits until the modules are chosen, so input order decides whose title is kept: ("B",
  // "x"), ("A", "y"), ("C", "x") gives "A, y" and "B, x".
  std::sort(aTasks.begin(), aTasks.end());
  return aTasks;
}

}  // namespace ws
