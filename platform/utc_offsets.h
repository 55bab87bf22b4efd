#pragma once

#include <cstddef>
#include <cstdint>

namespace ws {

// The offsets of local time from UTC over a span of time, read ahead with the
// C library, so that a signal handler can turn a moment into local time
// without the library's time-zone calls, which are not safe there. A change
// of offset inside the span (daylight saving) is found to the second.
class UtcOffsets {
 public:
  // Reads the offsets from nFrom to nTo (seconds since the epoch).
  void read(std::int64_t nFrom, std::int64_t nTo) noexcept;
  // The offset in seconds (local time minus UTC) in force at the moment:
  // before the span, the first one read; after it, the last.
  long offsetAt(std::int64_t nMoment) const noexcept;

 private:
  struct Change {
    std::int64_t nFrom;  // the first second of the offset
    long nOffset;
  };
  static constexpr std::size_t kMaxChanges = 32;
  Change aChanges[kMaxChanges] = {};
  std::size_t nChanges = 0;
};

}  // namespace ws
