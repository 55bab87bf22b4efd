/*
 * Keeps one copy of the call chain per thread, so that it can be read after the frames themselves
 * are gone. frameUnwound fills the copy, frameEntered and forget drop it by clearing a flag, and
 * size and at treat a dropped copy as empty.
 */
#include "runtime/unwind_trace.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "runtime/call_frames.h"

namespace ws {

namespace {

// Longer names are cut; deeper stacks lose their outermost frames.
constexpr std::size_t kMaxFrames = 128;
constexpr std::size_t kProcedureBytes = 96;
constexpr std::size_t kModuleBytes = 64;

struct StoredFrame {
  char aProcedure[kProcedureBytes];
  char aModule[kModuleBytes];
  // One byte holds either length, since names are cut at 96 and 64 bytes.
  unsigned char nProcedureLength;
  unsigned char nModuleLength;
  int nLine;
};

struct Trace {
  bool lKept = false;
  std::size_t nFrames = 0;
  StoredFrame aFrames[kMaxFrames];
};

thread_local Trace trace;

template <std::size_t nBytes>
unsigned char copyCut(char (&aTarget)[nBytes], std::string_view cText) noexcept {
  // No terminator is stored; the returned length marks the end.
  const std::size_t nLength = std::min(cText.size(), nBytes);
  std::memcpy(aTarget, cText.data(), nLength);
  return static_cast<unsigned char>(nLength);
}

}  // namespace

bool UnwindTrace::kept() noexcept {
  return trace.lKept;
}

std::size_t UnwindTrace::size() noexcept {
  return trace.lKept ? trace.nFrames : 0;
}

UnwindTrace::Frame UnwindTrace::at(std::size_t nIndex) noexcept {
  // The views returned below point into the thread's storage, so they hold only until a later
  // trace overwrites it.
  if (nIndex >= size()) return {};
  const StoredFrame& frame = trace.aFrames[nIndex];
  return {std::string_view(frame.aProcedure, frame.nProcedureLength),
          std::string_view(frame.aModule, frame.nModuleLength), frame.nLine};
}

void UnwindTrace::forget() noexcept {
  trace.lKept = false;
}

void UnwindTrace::frameEntered() noexcept {
  // Frames made by destructors while an exception unwinds keep the trace.
  if (trace.lKept && std::uncaught_exceptions() == 0) trace.lKept = false;
}

void UnwindTrace::frameUnwound(const CallFrame& innermost) noexcept {
  // The first frame unwound sees the full chain; outer frames that follow would replace it with a
  // shorter one.
  if (trace.lKept) return;
  std::size_t n = 0;
  for (const CallFrame* frame = &innermost; frame && n < kMaxFrames; frame = frame->caller(), ++n) {
    StoredFrame& stored = trace.aFrames[n];
    stored.nProcedureLength = copyCut(stored.aProcedure, frame->procedure());
    stored.nModuleLength = copyCut(stored.aModule, frame->module());
    stored.nLine = frame->line();
  }
  trace.nFrames = n;
  trace.lKept = true;
}

}  // namespace ws
