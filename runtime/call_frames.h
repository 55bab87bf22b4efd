#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "values/value.h"

namespace ws {

// Whether a variable's value may be shown in a report. A secret keeps only
// its type letter: its value is never stored in the frame.
enum class Shown { Plain, Secret };

// One parameter or local variable of a call frame.
class FrameVariable {
 public:
  FrameVariable(const Value& uValue, Shown eShown);
  void set(const Value& uValue);

  // The value; nil for a secret.
  const Value& value() const noexcept { return uValue; }
  char typeLetter() const noexcept { return cTypeLetter; }
  bool isSecret() const noexcept { return lSecret; }

 private:
  Value uValue;
  char cTypeLetter;
  bool lSecret;
};

// One active procedure on the thread's shadow call stack. A CallFrame lives
// on the C++ stack of the procedure it describes: constructing it pushes the
// level, destroying it (on return or while an exception unwinds) pops it.
class CallFrame {
 public:
  // The module and line are taken from the place that constructs the frame.
  explicit CallFrame(std::string cProcedure,
                     std::source_location where = std::source_location::current());
  CallFrame(std::string cProcedure, std::string cModule, int nLine);
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  ~CallFrame();

  // Records the line being run now.
  void setLine(int nLine) noexcept { nCurrentLine = nLine; }
  void mark(std::source_location where = std::source_location::current()) noexcept {
    nCurrentLine = static_cast<int>(where.line());
  }

  // Parameters and locals are listed in the order they are added.
  CallFrame& param(const Value& uValue, Shown eShown = Shown::Plain);
  CallFrame& local(const Value& uValue, Shown eShown = Shown::Plain);
  // Updates a local (0-based, in the order added); a secret stays secret.
  void setLocal(std::size_t nIndex, const Value& uValue);

  std::string_view procedure() const noexcept { return cProcedureName; }
  // The source file that defines the procedure, without its folder; empty
  // for built-in operations.
  std::string_view module() const noexcept { return cModuleName; }
  int line() const noexcept { return nCurrentLine; }
  const std::vector<FrameVariable>& params() const noexcept { return aParams; }
  const std::vector<FrameVariable>& locals() const noexcept { return aLocals; }
  // The next frame outward (the caller), or null for the outermost.
  const CallFrame* caller() const noexcept { return pCaller; }

 private:
  std::string cProcedureName;
  std::string cModuleName;
  int nCurrentLine;
  std::vector<FrameVariable> aParams;
  std::vector<FrameVariable> aLocals;
  CallFrame* pCaller;
  int nUncaughtAtEntry;  // exceptions in flight when the frame was entered
};

// The number of active frames on this thread.
int callDepth() noexcept;
// The frame at a level: 0 is the innermost, callDepth()-1 the outermost;
// null beyond it.
const CallFrame* frameAt(int nLevel) noexcept;
// The procedure name at a level; empty beyond the outermost level.
std::string_view procedureAt(int nLevel) noexcept;

// Frame names of code blocks ("(b)" and the defining procedure) and of
// methods (class ":" method).
std::string blockFrameName(std::string_view cDefinedIn);
std::string methodFrameName(std::string_view cClassName, std::string_view cMethod);

}  // namespace ws
