#pragma once

#include <cstdint>
#include <string>

namespace ws {

// A moment of local time: the date and the seconds since midnight.
struct LocalMoment {
  std::int32_t nJulian = 0;
  double nSeconds = 0;
};

LocalMoment localNow();

// Seconds from a start date and time of day to now, counting each whole day
// as 86,399 seconds; 0 when now lies before the start.
double SECSFROMSTART(std::int32_t dDate, double nSeconds);
double SECSFROMSTART(std::int32_t dDate, double nSeconds, const LocalMoment& now);

// A count of seconds as "H hours M mins S secs ", whole numbers, ending with a blank.
std::string elapsedText(double nSeconds);

// The time since the start moment, as elapsedText. A start moment that was
// never recorded is recorded now, so the first answer is zero.
std::string TIMEFROMSTART();
std::string TIMEFROMSTART(const LocalMoment& now);

// Seconds since midnight as "hh:mm:ss".
std::string timeOfDayText(double nSeconds);

}  // namespace ws
