#include "runtime/call_frames.h"

#include <exception>
#include <utility>

#include "runtime/unwind_trace.h"

namespace ws {

namespace {

// Innermost frame of this thread. Frames only read it from a signal handler,
// so a plain pointer (no allocation, no lock) is all the stack needs.
thread_local CallFrame* pInnermost = nullptr;

std::string fileNameOnly(std::string_view cPath) {
  const auto nSlash = cPath.find_last_of("/\\");
  return std::string(nSlash == std::string_view::npos ? cPath : cPath.substr(nSlash + 1));
}

}  // namespace

FrameVariable::FrameVariable(const Value& uValue, Shown eShown)
    : cTypeLetter(uValue.typeLetter()), lSecret(eShown == Shown::Secret) {
  if (!lSecret) this->uValue = uValue;
}

void FrameVariable::set(const Value& uNew) {
  cTypeLetter = uNew.typeLetter();
  if (!lSecret) uValue = uNew;
}

CallFrame::CallFrame(std::string cProcedure, std::source_location where)
    : CallFrame(std::move(cProcedure), fileNameOnly(where.file_name()),
                static_cast<int>(where.line())) {}

CallFrame::CallFrame(std::string cProcedure, std::string cModule, int nLine)
    : cProcedureName(std::move(cProcedure)),
      cModuleName(std::move(cModule)),
      nCurrentLine(nLine),
      pCaller(pInnermost),
      nUncaughtAtEntry(std::uncaught_exceptions()) {
  UnwindTrace::frameEntered();
  pInnermost = this;
}

CallFrame::~CallFrame() {
  // Left by an exception: the chain as it stood where the failure began is
  // kept before the first frame of it goes.
  if (std::uncaught_exceptions() > nUncaughtAtEntry) UnwindTrace::frameUnwound(*this);
  pInnermost = pCaller;
}

CallFrame& CallFrame::param(const Value& uValue, Shown eShown) {
  aParams.emplace_back(uValue, eShown);
  return *this;
}

CallFrame& CallFrame::local(const Value& uValue, Shown eShown) {
  aLocals.emplace_back(uValue, eShown);
  return *this;
}

void CallFrame::setLocal(std::size_t nIndex, const Value& uValue) {
  if (nIndex < aLocals.size()) aLocals[nIndex].set(uValue);
}

int callDepth() noexcept {
  int nDepth = 0;
  for (const CallFrame* frame = pInnermost; frame; frame = frame->caller())
    ++nDepth;
  return nDepth;
}

const CallFrame* frameAt(int nLevel) noexcept {
  if (nLevel < 0) return nullptr;
  const CallFrame* frame = pInnermost;
  while (frame && nLevel-- > 0)
    frame = frame->caller();
  return frame;
}

std::string_view procedureAt(int nLevel) noexcept {
  const CallFrame* frame = frameAt(nLevel);
  return frame ? frame->procedure() : std::string_view();
}

std::string blockFrameName(std::string_view cDefinedIn) {
  return "(b)" + std::string(cDefinedIn);
}

std::string methodFrameName(std::string_view cClassName, std::string_view cMethod) {
  return std::string(cClassName) + ":" + std::string(cMethod);
}

}  // namespace ws
