#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop_windows.h"
#include "platform/system_info.h"
#include "runtime/call_frames.h"

namespace ws {

// What the error report says about the program, the machine and the runtime.
// The handler gathers the live facts; a test hands in fixed ones.

struct ApplicationFacts {
  std::string cProgramPath;
  std::uint64_t nProgramSize = 0;
  std::string cRuntimeVersion;   // product name, version and revision
  std::string cCompilerVersion;  // name and major.minor.build, without the bits suffix
  bool l64Bit = kBuild64Bit;
};

struct MachineFacts {
  OsVersion os;
  std::uint64_t nPhysicalMemory = 0;  // bytes
  std::vector<std::string> aTasks;    // GETTASKS entries
};

struct RuntimeFacts {
  std::vector<std::string> aDrivers;  // table drivers registered for full use
  std::vector<std::string> aClasses;  // by registration number from 1
  int nStaticVariables = 0;
  std::uint64_t nMemoryInUse = 0;
  std::uint64_t nMemoryHighest = 0;
};

// One call-stack level as the report shows it.
struct FrameFacts {
  std::string cProcedure;
  std::string cModule;
  int nLine = 0;
  std::vector<FrameVariable> aParams;
  std::vector<FrameVariable> aLocals;
};

// The levels nFirst to nLast of this thread's call stack (0 the innermost);
// a level beyond the outermost gives an entry with an empty procedure name.
std::vector<FrameFacts> callStackLevels(int nFirst, int nLast);

ApplicationFacts liveApplicationFacts();
MachineFacts liveMachineFacts();
RuntimeFacts liveRuntimeFacts();

// The system's name as the report's version line gives it: the distribution
// and " 64 Bits" or " 32 Bits" for the build.
std::string CWINVERSION();
std::string osVersionName(const OsVersion& os, bool l64Bit);

// The programs that have windows open: "title, module" for the first window
// of each module, sorted byte by byte.
std::vector<std::string> GETTASKS();
std::vector<std::string> tasksOf(const std::vector<DesktopWindow>& aWindows);

}  // namespace ws
