#pragma once

#include <cstdint>
#include <string>

namespace ws {

struct CalendarDate {
  int nYear = 0;
  int nMonth = 0;
  int nDay = 0;
};

// Julian day numbers of the proleptic Gregorian calendar; 0 is the empty date.
std::int32_t julianFromDate(int nYear, int nMonth, int nDay);
CalendarDate dateFromJulian(std::int32_t nJulian);

// The program's fixed date format "mm/dd/yy"; the empty date is "  /  /  ".
std::string dateText(std::int32_t nJulian);
// The eight digits yyyymmdd; blanks for the empty date.
std::string dateDigits(std::int32_t nJulian);

// Today in local time, and the seconds since local midnight.
CalendarDate today();
double secondsSinceMidnight();

}  // namespace ws
