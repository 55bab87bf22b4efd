#pragma once

#include <string>
#include <string_view>

#include "values/date.h"

namespace ws {

// The internal-error log: "qv_out.log" in the current folder, appended on a
// processor fault or an unrecoverable runtime failure. Entries are written
// piece by piece through a TextSink and never allocate, so that the crash
// filter can write one from a signal handler.

inline constexpr const char* kInternalErrorLogName = "qv_out.log";

// Unrecoverable failures the runtime itself raises.
enum UnrecoverableCode : int {
  kUnexpectedException = 9000,  // an exception no procedure handled
  kErrorRecoveryFailure = 9001,
  kNoErrorBlock = 9002,
  kTooManyHandlerCalls = 9003,
  kMemoryExhausted = 9006,
  kProcessorException = 6005,
};

// Receives an entry's text piece by piece.
class TextSink {
 public:
  virtual void put(std::string_view cText) = 0;

 protected:
  ~TextSink() = default;
};

// A moment of local time as the entry shows it.
struct EntryTime {
  int nYear = 0;
  int nMonth = 0;
  int nDay = 0;
  int nHour = 0;
  int nMinute = 0;
  int nSecond = 0;
};

// The moment of a local date and a whole second of that day.
EntryTime entryTime(const CalendarDate& date, long nSecondOfDay) noexcept;

// The program path that entries name; start-up sets it once.
void setProgramPath(std::string cPath);
const std::string& programPath() noexcept;

// The entry's first lines: "Application Internal Error - ", "Terminated at: "
// and "Unrecoverable error N: " followed by the message, with no line end after
// it, so that the caller can add more text to the message.
void writeEntryHead(TextSink& sink, std::string_view cProgram, const EntryTime& when, int nCode,
                    std::string_view cMessage);
// Which procedures an entry lists: the active ones, or, for a failure caught
// after it unwound the stack, those that were active where it began
// (runtime/unwind_trace.h; the active ones when no trace is kept).
enum class FrameSource { Active, WhereUnwindingBegan };

// The rest: a "Called from" line for each procedure, innermost first, and
// the closing line of 72 "-".
void writeEntryTail(TextSink& sink, FrameSource eFrames = FrameSource::Active);

// Appends a whole entry to the log in the current folder, stamped now.
void appendInternalError(int nCode, std::string_view cMessage,
                         FrameSource eFrames = FrameSource::Active);

// Records an unrecoverable failure and ends the process at once with exit
// code 1: no EXIT steps, no destructors.
[[noreturn]] void endUnrecoverable(int nCode, std::string_view cMessage,
                                   FrameSource eFrames = FrameSource::Active);

// Writes the decimal digits of a number; no allocation.
void putDecimal(TextSink& sink, long long nValue, int nMinDigits = 1);
// Writes a number as nDigits upper-case hexadecimal digits; no allocation.
void putHex(TextSink& sink, unsigned long long nValue, int nDigits);

}  // namespace ws
