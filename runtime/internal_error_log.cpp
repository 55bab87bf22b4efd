/*
 * Builds internal-error entries and appends them to the log file. An entry has a head (program,
 * time, code and message) and a tail (call lines and a row of dashes), which go piece by piece
 * into a TextSink, so the formatting does not depend on where the text ends up. Numbers become
 * digits in small stack buffers. The head takes the program path from storage that setProgramPath
 * fills, so an entry written before that call names an empty path. endUnrecoverable writes the
 * entry first and then ends the process.
 */
#include "runtime/internal_error_log.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime/call_frames.h"
#include "runtime/module_statics.h"
#include "runtime/unwind_trace.h"

namespace ws {

namespace {

// Constructed on first use, so a caller running during static initialisation still finds a live
// string.
std::string& programPathStore() {
  static std::string cPath;
  return cPath;
}

// Writes straight to the file: an entry must get out even when memory is
// exhausted.
class FileSink final : public TextSink {
 public:
  explicit FileSink(std::FILE* file) : pFile(file) {}
  void put(std::string_view cText) override { std::fwrite(cText.data(), 1, cText.size(), pFile); }

 private:
  std::FILE* pFile;
};

constexpr std::string_view kClosingLine =
    "------------------------------------------------------------------------\n";
static_assert(kClosingLine.size() == 73, "72 dashes and the line end");

void putCallLine(TextSink& sink, std::string_view cProcedure, int nLine, std::string_view cModule) {
  sink.put("Called from ");
  sink.put(cProcedure);
  sink.put("(");
  putDecimal(sink, nLine);
  sink.put(")");
  if (!cModule.empty()) {
    sink.put(" in ");
    sink.put(cModule);
  }
  sink.put("\n");
}

EntryTime localTimeNow() {
  return entryTime(today(), static_cast<long>(secondsSinceMidnight()));
}

}  // namespace

EntryTime entryTime(const CalendarDate& date, long nSecondOfDay) noexcept {
  // Second 45296 gives 45296 / 3600 = 12, 754 % 60 = 34 and 45296 % 60 = 56, that is 12:34:56.
  return {date.nYear,
          date.nMonth,
          date.nDay,
          static_cast<int>(nSecondOfDay / 3600),
          static_cast<int>(nSecondOfDay / 60 % 60),
          static_cast<int>(nSecondOfDay % 60)};
}

void setProgramPath(std::string cPath) {
  programPathStore() = std::move(cPath);
}

const std::string& programPath() noexcept {
  return programPathStore();
}

void putDecimal(TextSink& sink, long long nValue, int nMinDigits) {
  // The largest 64-bit magnitude has 20 digits, so to_chars cannot run out of room.
  char aDigits[24];
  const bool lNegative = nValue < 0;
  // Negated as unsigned because the lowest long long has no positive signed counterpart.
  auto nMagnitude = lNegative ? 0ULL - static_cast<unsigned long long>(nValue)
                              : static_cast<unsigned long long>(nValue);
  const auto result = std::to_chars(aDigits, aDigits + sizeof aDigits, nMagnitude);
  const int nLength = static_cast<int>(result.ptr - aDigits);
  if (lNegative) sink.put("-");
  // The minimum counts digits without the sign: with 2, 7 gives "07", -7 gives "-07" and 123 stays
  // whole.
  for (int i = nLength; i < nMinDigits; ++i)
    sink.put("0");
  sink.put(std::string_view(aDigits, static_cast<std::size_t>(nLength)));
}

void putHex(TextSink& sink, unsigned long long nValue, int nDigits) {
  char aDigits[16];
  if (nDigits > 16) nDigits = 16;
  // Fills from the right, lowest four bits first: 0x1AF gives "01AF" in 4 digits and "AF" in 2,
  // the higher bits being dropped.
  for (int i = nDigits - 1; i >= 0; --i) {
    aDigits[i] = "0123456789ABCDEF"[nValue & 0xF];
    nValue >>= 4;
  }
  sink.put(std::string_view(aDigits, static_cast<std::size_t>(nDigits)));
}

void writeEntryHead(TextSink& sink, std::string_view cProgram, const EntryTime& when, int nCode,
                    std::string_view cMessage) {
  sink.put("Application Internal Error - ");
  sink.put(cProgram);
  sink.put("\nTerminated at: ");
  putDecimal(sink, when.nYear, 4);
  for (int nPart : {when.nMonth, when.nDay}) {
    sink.put("-");
    putDecimal(sink, nPart, 2);
  }
  sink.put(" ");
  putDecimal(sink, when.nHour, 2);
  for (int nPart : {when.nMinute, when.nSecond}) {
    sink.put(":");
    putDecimal(sink, nPart, 2);
  }
  sink.put("\nUnrecoverable error ");
  putDecimal(sink, nCode);
  sink.put(": ");
  sink.put(cMessage);
}

void writeEntryTail(TextSink& sink, FrameSource eFrames) {
  // Ends the message line, which writeEntryHead leaves open.
  sink.put("\n");
  if (eFrames == FrameSource::WhereUnwindingBegan && UnwindTrace::kept()) {
    for (std::size_t n = 0; n < UnwindTrace::size(); ++n) {
      const UnwindTrace::Frame frame = UnwindTrace::at(n);
      putCallLine(sink, frame.cProcedure, frame.nLine, frame.cModule);
    }
  } else {
    for (const CallFrame* frame = frameAt(0); frame; frame = frame->caller())
      putCallLine(sink, frame->procedure(), frame->line(), frame->module());
  }
  sink.put(kClosingLine);
}

void appendInternalError(int nCode, std::string_view cMessage, FrameSource eFrames) {
  std::FILE* file = std::fopen(kInternalErrorLogName, "ab");
  // Without a log file the entry is dropped, and endUnrecoverable still goes on to end the
  // process.
  if (!file) return;
  FileSink entry(file);
  writeEntryHead(entry, programPath(), localTimeNow(), nCode, cMessage);
  writeEntryTail(entry, eFrames);
  std::fclose(file);
}

void endUnrecoverable(int nCode, std::string_view cMessage, FrameSource eFrames) {
  appendInternalError(nCode, cMessage, eFrames);
  // _Exit need not flush open streams, so buffered output is pushed out here.
  std::fflush(nullptr);
  std::_Exit(1);
}

namespace {
// This module's process-wide state, as the error report counts it: the program path of the entries.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
