/*
 * Converts between calendar dates and Julian day numbers, formats day numbers as text and reads
 * the local clock. Both text functions go through dateFromJulian, and day numbers of zero or less
 * are treated as the empty date throughout.
 */
#include "values/date.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ws {

std::int32_t julianFromDate(int nYear, int nMonth, int nDay) {
  if (nYear <= 0 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31) return 0;
  // Fliegel and Van Flandern's integer formula.
  const std::int64_t a = (14 - nMonth) / 12;
  const std::int64_t y = nYear + 4800 - a;
  const std::int64_t m = nMonth + 12 * a - 3;
  return static_cast<std::int32_t>(nDay + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 -
                                   32045);
}

CalendarDate dateFromJulian(std::int32_t nJulian) {
  if (nJulian <= 0) return {};
  const std::int64_t a = nJulian + 32044;
  // Peels off centuries (b), years (d) and months from March (m), leaving days in c and then e.
  // For 2451545, b is 67, d is 99, e is 306 and m is 10, which leads back to 1 January 2000.
  const std::int64_t b = (4 * a + 3) / 146097;
  const std::int64_t c = a - 146097 * b / 4;
  const std::int64_t d = (4 * c + 3) / 1461;
  const std::int64_t e = c - 1461 * d / 4;
  const std::int64_t m = (5 * e + 2) / 153;
  CalendarDate date;
  date.nDay = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  date.nMonth = static_cast<int>(m + 3 - 12 * (m / 10));
  date.nYear = static_cast<int>(100 * b + d - 4800 + m / 10);
  return date;
}

std::string dateText(std::int32_t nJulian) {
  if (nJulian <= 0) return "  /  /  ";
  const CalendarDate date = dateFromJulian(nJulian);
  char text[16];
  // Only two digits of the year survive, so 1999 and 2099 both end in 99 and the text cannot be
  // turned back into a date.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.nMonth, date.nDay, date.nYear % 100);
  return text;
}

std::string dateDigits(std::int32_t nJulian) {
  if (nJulian <= 0) return "        ";
  const CalendarDate date = dateFromJulian(nJulian);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.nYear, date.nMonth, date.nDay);
  return text;
}

namespace {

std::tm localNow(double* pSeconds) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  if (pSeconds) {
    // The tm holds whole seconds only; the part lost in the conversion to time_t is added back, so
    // 12:00:00.25 gives 43200.25.
    const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
    *pSeconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                std::chrono::duration<double>(fraction).count();
  }
  return local;
}

}  // namespace

CalendarDate today() {
  const std::tm local = localNow(nullptr);
  // tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

double secondsSinceMidnight() {
  double seconds = 0;
  localNow(&seconds);
  return seconds;
}

}  // namespace ws
