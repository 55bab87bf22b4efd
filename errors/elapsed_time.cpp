/*
 * Turns clock readings into elapsed spans and time texts. The overloads without a moment read the
 * clock through localNow and pass the result on, so all the arithmetic sits in the overloads that
 * take one. A caller that passes its own moment gets figures that agree with each other.
 */
#include "errors/elapsed_time.h"

#include <cmath>
#include <cstdio>

#include "runtime/start_moment.h"
#include "values/date.h"

namespace ws {

namespace {
// The day length of the elapsed-time rule: one second short of a real day.
constexpr double kSecondsPerDay = 86399;
}  // namespace

LocalMoment localNow() {
  const CalendarDate date = today();
  return {julianFromDate(date.nYear, date.nMonth, date.nDay), secondsSinceMidnight()};
}

double SECSFROMSTART(std::int32_t dDate, double nSeconds) {
  return SECSFROMSTART(dDate, nSeconds, localNow());
}

double SECSFROMSTART(std::int32_t dDate, double nSeconds, const LocalMoment& now) {
  const std::int64_t nDays = static_cast<std::int64_t>(now.nJulian) - dDate;
  if (nDays < 0) return 0;
  double nElapsed = now.nSeconds - nSeconds;
  // The first day's rest, the whole days between and today's part are added. From 86000 on day 10
  // to 100 on day 12 that is 399 + 86399 + 100 = 86898.
  if (nDays > 0)
    nElapsed = (kSecondsPerDay - nSeconds) + static_cast<double>(nDays - 1) * kSecondsPerDay +
               now.nSeconds;
  // A clock set back on the same day would give a negative span.
  return nElapsed < 0 ? 0 : nElapsed;
}

std::string elapsedText(double nSeconds) {
  const auto nHours = static_cast<long long>(std::floor(nSeconds / 3600));
  // Each unit is floored after the larger ones are taken off, so 3725.9 gives 1, 2 and 5.
  const auto nMinutes = static_cast<long long>(std::floor((nSeconds - nHours * 3600.0) / 60));
  const auto nRest =
      static_cast<long long>(std::floor(nSeconds - nHours * 3600.0 - nMinutes * 60.0));
  return std::to_string(nHours) + " hours " + std::to_string(nMinutes) + " mins " +
         std::to_string(nRest) + " secs ";
}

std::string TIMEFROMSTART() {
  return TIMEFROMSTART(localNow());
}

std::string TIMEFROMSTART(const LocalMoment& now) {
  StartMoment start = startMoment();
  // Zero in both fields is the mark of a start never recorded.
  if (start.nJulian == 0 && start.nSeconds == 0) {
    start = {now.nJulian, now.nSeconds};
    setStartMoment(start);
  }
  return elapsedText(SECSFROMSTART(start.nJulian, start.nSeconds, now));
}

std::string timeOfDayText(double nSeconds) {
  const long nWhole = static_cast<long>(std::floor(nSeconds));
  char cText[32];
  // The remainder by 100 keeps the hours within two digits.
  std::snprintf(cText, sizeof cText, "%02ld:%02ld:%02ld", nWhole / 3600 % 100, nWhole / 60 % 60,
                nWhole % 60);
  return cText;
}

}  // namespace ws
