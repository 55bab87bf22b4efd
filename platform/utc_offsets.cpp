#include "platform/utc_offsets.h"

#include <time.h>

namespace ws {

namespace {

// Zones change their offset at most a few times a year, never twice within
// a few hours, so a look every six hours finds every change.
constexpr std::int64_t kStep = 6 * 3600;

long offsetOf(std::int64_t nMoment) noexcept {
  const time_t moment = static_cast<time_t>(nMoment);
  tm local{};
  if (!localtime_r(&moment, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

void UtcOffsets::read(std::int64_t nFrom, std::int64_t nTo) noexcept {
  tzset();
  long nOffset = offsetOf(nFrom);
  aChanges[0] = {nFrom, nOffset};
  nChanges = 1;
  for (std::int64_t nAt = nFrom; nAt < nTo && nChanges < kMaxChanges; nAt += kStep) {
    if (offsetOf(nAt + kStep) == nOffset) continue;
    // The first second in (nAt, nAt + kStep] with another offset.
    std::int64_t nLow = nAt;
    std::int64_t nHigh = nAt + kStep;
    while (nHigh - nLow > 1) {
      const std::int64_t nMiddle = nLow + (nHigh - nLow) / 2;
      (offsetOf(nMiddle) == nOffset ? nLow : nHigh) = nMiddle;
    }
    nOffset = offsetOf(nHigh);
    aChanges[nChanges++] = {nHigh, nOffset};
  }
}

long UtcOffsets::offsetAt(std::int64_t nMoment) const noexcept {
  long nOffset = nChanges > 0 ? aChanges[0].nOffset : 0;
  for (std::size_t n = 1; n < nChanges && aChanges[n].nFrom <= nMoment; ++n)
    nOffset = aChanges[n].nOffset;
  return nOffset;
}

}  // namespace ws
