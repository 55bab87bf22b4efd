/*
 * Throws the exception that leaves a protected section, and keeps the per-thread nesting count
 * that SectionScope raises and lowers, even during unwinding.
 */
#include "runtime/protected_section.h"

namespace ws {

namespace {
thread_local int nActiveSections = 0;
}  // namespace

void BREAK(Value uValue) {
  throw SectionBreak(std::move(uValue));
}

Value DOBREAK() {
  BREAK();
}

bool insideProtectedSection() noexcept {
  return nActiveSections > 0;
}

namespace detail {
SectionScope::SectionScope() noexcept {
  ++nActiveSections;
}
SectionScope::~SectionScope() {
  --nActiveSections;
}
}  // namespace detail

}  // namespace ws
