/*
 * Holds one moment, a day number with seconds since midnight; startMoment returns whatever
 * recordStartMoment or setStartMoment stored last.
 */
#include "core/start_moment.h"

#include "core/date.h"

namespace ws {

namespace {
StartMoment recordedMoment;
}  // namespace

StartMoment startMoment() noexcept {
  return recordedMoment;
}

void setStartMoment(const StartMoment& moment) noexcept {
  recordedMoment = moment;
}

void recordStartMoment() {
  const CalendarDate date = today();
  setStartMoment({julianFromDate(date.nYear, date.nMonth, date.nDay), secondsSinceMidnight()});
}

}  // namespace ws
