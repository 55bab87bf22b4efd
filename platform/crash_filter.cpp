#include "platform/crash_filter.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/utc_offsets.h"
#include "runtime/internal_error_log.h"
#include "runtime/module_statics.h"
#include "values/date.h"

// Everything below runs inside a signal handler: no allocation, no locks, no
// stdio; only system calls that are safe there.

namespace ws {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr std::int32_t kJulianOfUnixEpoch = 2440588;  // 1970-01-01

alignas(16) char aAlternateStack[64 * 1024];
bool lEndProcessAtOnce = false;
// Local time's offsets from installation on: the one in force at a fault is
// looked up without a call that is unsafe in a signal handler.
constexpr std::int64_t kOffsetYears = 3;
UtcOffsets utcOffsets;
volatile sig_atomic_t lFilterRunning = 0;

// Collects text in a fixed buffer and hands it to the file in blocks.
class FileDescriptorSink final : public TextSink {
 public:
  explicit FileDescriptorSink(int fd) : nFd(fd) {}
  ~FileDescriptorSink() { flush(); }
  void put(std::string_view cText) override {
    for (char c : cText) {
      if (nUsed == sizeof aBuffer) flush();
      aBuffer[nUsed++] = c;
    }
  }
  void flush() {
    std::size_t nDone = 0;
    while (nDone < nUsed) {
      const ssize_t nWritten = write(nFd, aBuffer + nDone, nUsed - nDone);
      if (nWritten <= 0) break;
      nDone += static_cast<std::size_t>(nWritten);
    }
    nUsed = 0;
  }

 private:
  int nFd;
  char aBuffer[2048];
  std::size_t nUsed = 0;
};

EntryTime localTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long nLocal = static_cast<long long>(now.tv_sec) +
                           utcOffsets.offsetAt(static_cast<std::int64_t>(now.tv_sec));
  long long nDays = nLocal / 86400;
  long long nSeconds = nLocal % 86400;
  if (nSeconds < 0) {
    nSeconds += 86400;
    --nDays;
  }
  return entryTime(dateFromJulian(static_cast<std::int32_t>(kJulianOfUnixEpoch + nDays)),
                   static_cast<long>(nSeconds));
}

std::string_view faultWords(int nSignal) {
  if (nSignal == SIGSEGV) return " ACCESS_VIOLATION";
  if (nSignal == SIGBUS) return " IN_PAGE_ERROR";
  return {};
}

void putLabelledHex(TextSink& sink, std::string_view cLabel, unsigned long long nValue,
                    int nDigits) {
  sink.put(cLabel);
  putHex(sink, nValue, nDigits);
}

void writeRegisters(TextSink& sink, const void* pContext) {
#if defined(__x86_64__)
  const auto& gregs = static_cast<const ucontext_t*>(pContext)->uc_mcontext.gregs;
  struct Register {
    std::string_view cName;
    int nIndex;
  };
  constexpr Register kGeneral[] = {
      {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX},
      {"RSI", REG_RSI}, {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP},
      {"R8 ", REG_R8},  {"R9 ", REG_R9},  {"R10", REG_R10}, {"R11", REG_R11},
      {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15},
  };
  for (std::size_t i = 0; i < std::size(kGeneral); ++i) {
    sink.put(i % 4 == 0 ? "\n    " : "  ");
    sink.put(kGeneral[i].cName);
    putLabelledHex(sink, ": ", static_cast<unsigned long long>(gregs[kGeneral[i].nIndex]), 16);
  }
  // The segment selectors share one slot: CS, GS, FS, then SS, 16 bits each.
  const auto nSegments = static_cast<unsigned long long>(gregs[REG_CSGSFS]);
  putLabelledHex(sink, "\n    CS: ", nSegments & 0xFFFF, 4);
  putLabelledHex(sink, "  GS: ", (nSegments >> 16) & 0xFFFF, 4);
  putLabelledHex(sink, "  FS: ", (nSegments >> 32) & 0xFFFF, 4);
  putLabelledHex(sink, "  SS: ", (nSegments >> 48) & 0xFFFF, 4);
  putLabelledHex(sink, "\n    Flags: ", static_cast<unsigned long long>(gregs[REG_EFL]), 8);
#else
  (void)pContext;
  sink.put("\n    Registers: not recorded on this processor");
#endif
}

unsigned long long instructionAddress(const void* pContext) {
#if defined(__x86_64__)
  return static_cast<unsigned long long>(
      static_cast<const ucontext_t*>(pContext)->uc_mcontext.gregs[REG_RIP]);
#else
  (void)pContext;
  return 0;
#endif
}

unsigned long long parseHex(std::string_view& cText) {
  unsigned long long nValue = 0;
  std::size_t i = 0;
  for (; i < cText.size(); ++i) {
    const char c = cText[i];
    const int nDigit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (nDigit < 0) break;
    nValue = nValue * 16 + static_cast<unsigned>(nDigit);
  }
  cText.remove_prefix(i);
  return nValue;
}

// Folds the mappings of /proc/self/maps into one line per file: the lowest
// address, the span up to the highest, and the path.
class ModuleLister {
 public:
  explicit ModuleLister(TextSink& sink) : sink(sink) {}
  ~ModuleLister() { flushModule(); }

  void mapping(std::string_view cLine) {
    const unsigned long long nStart = parseHex(cLine);
    if (cLine.empty() || cLine.front() != '-') return;
    cLine.remove_prefix(1);
    const unsigned long long nEnd = parseHex(cLine);
    // Skip permissions, offset, device and inode to reach the path.
    for (int nField = 0; nField < 4; ++nField) {
      cLine.remove_prefix(std::min(cLine.find_first_not_of(' '), cLine.size()));
      cLine.remove_prefix(std::min(cLine.find(' '), cLine.size()));
    }
    cLine.remove_prefix(std::min(cLine.find_first_not_of(' '), cLine.size()));
    if (cLine.empty() || cLine.front() != '/') return;
    if (cLine == std::string_view(aPath, nPathLength)) {
      nModuleEnd = nEnd;
      return;
    }
    flushModule();
    nPathLength = std::min(cLine.size(), sizeof aPath);
    std::memcpy(aPath, cLine.data(), nPathLength);
    nModuleStart = nStart;
    nModuleEnd = nEnd;
  }

 private:
  void flushModule() {
    if (nPathLength == 0) return;
    putLabelledHex(sink, "\n    ", nModuleStart, 16);
    putLabelledHex(sink, " ", nModuleEnd - nModuleStart, 16);
    sink.put(" ");
    sink.put(std::string_view(aPath, nPathLength));
    nPathLength = 0;
  }

  TextSink& sink;
  char aPath[512];
  std::size_t nPathLength = 0;
  unsigned long long nModuleStart = 0;
  unsigned long long nModuleEnd = 0;
};

void writeModules(TextSink& sink) {
  sink.put("\n    Modules:");
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ModuleLister lister(sink);
  char aChunk[4096];
  char aLine[1024];
  std::size_t nLineLength = 0;
  ssize_t nRead;
  while ((nRead = read(fd, aChunk, sizeof aChunk)) > 0) {
    for (ssize_t i = 0; i < nRead; ++i) {
      if (aChunk[i] != '\n') {
        if (nLineLength < sizeof aLine) aLine[nLineLength++] = aChunk[i];
        continue;
      }
      lister.mapping(std::string_view(aLine, nLineLength));
      nLineLength = 0;
    }
  }
  close(fd);
}

void writeFaultDump(TextSink& sink, int nSignal, const siginfo_t* pInfo, const void* pContext) {
  putLabelledHex(sink, "\n\n    Exception Code: ", static_cast<unsigned>(nSignal), 8);
  sink.put(faultWords(nSignal));
  putLabelledHex(sink, "\n    Exception Address: ", instructionAddress(pContext), 16);
  writeRegisters(sink, pContext);
  // The two parameters are the kind of fault and the address it concerns.
  putLabelledHex(sink, "\n    Exception Parameters: ", static_cast<unsigned>(pInfo->si_code), 8);
  putLabelledHex(sink, " ", reinterpret_cast<std::uintptr_t>(pInfo->si_addr), 16);
  writeModules(sink);
}

void onFault(int nSignal, siginfo_t* pInfo, void* pContext) {
  // A fault inside the filter itself just takes the default course.
  if (!lFilterRunning) {
    lFilterRunning = 1;
    const int fd = open(kInternalErrorLogName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      {
        FileDescriptorSink sink(fd);
        writeEntryHead(sink, programPath(), localTimeNow(), kProcessorException,
                       "Exception error:");
        writeFaultDump(sink, nSignal, pInfo, pContext);
        writeEntryTail(sink);
      }
      close(fd);
    }
    if (lEndProcessAtOnce) _exit(1);
  }
  // The handler was reset on entry: once this returns, the signal raised
  // here (or the faulting instruction, run again) ends the process the
  // default way.
  raise(nSignal);
}

}  // namespace

void installCrashFilter(bool lEndAtOnce) {
  lEndProcessAtOnce = lEndAtOnce;
  const std::int64_t nNow = time(nullptr);
  utcOffsets.read(nNow - 86400, nNow + kOffsetYears * 366 * 86400);
  (void)programPath();  // its storage exists before any fault needs it

  stack_t alternate{};
  alternate.ss_sp = aAlternateStack;
  alternate.ss_size = sizeof aAlternateStack;
  sigaltstack(&alternate, nullptr);

  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int nSignal : kFaultSignals)
    sigaction(nSignal, &action, nullptr);
}

namespace {
// This module's process-wide state, as the error report counts it: the //BATCH switch and the UTC
// offsets.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(2);
}  // namespace

}  // namespace ws
