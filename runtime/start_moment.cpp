#include "runtime/start_moment.h"

#include "runtime/module_statics.h"
#include "values/date.h"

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

namespace {
// This module's process-wide state, as the error report counts it: the start moment.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
