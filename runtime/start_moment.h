#pragma once

#include <cstdint>

namespace ws {

// The moment the process started, recorded by the INIT step INITTIME; the
// error report measures "Time from start" from it. Until it is recorded it
// holds two zeros.
struct StartMoment {
  std::int32_t nJulian = 0;  // local date
  double nSeconds = 0;       // seconds since local midnight, with fraction
};

StartMoment startMoment() noexcept;
void setStartMoment(const StartMoment& moment) noexcept;
// Records today and the seconds since midnight as the start moment.
void recordStartMoment();

}  // namespace ws
