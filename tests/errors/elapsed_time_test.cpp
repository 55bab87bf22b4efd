/*
 * Pins down the elapsed-time arithmetic and its text form, with the current moment passed in so
 * that results don't depend on the real clock. The fixture guards the shared start moment that
 * TIMEFROMSTART reads and may set.
 */
#include "errors/elapsed_time.h"

#include <gtest/gtest.h>

#include "runtime/start_moment.h"
#include "values/date.h"

namespace ws {
namespace {

const std::int32_t kDay = julianFromDate(2026, 3, 4);

// A day's difference adds 86399 seconds, not 86400. From second 86000 to second 10 of the next
// day: 10 - 86000 + 86399 = 409. Where the sum would be negative, the result is 0.
TEST(ElapsedTime, countsEachWholeDayAsOneSecondShortOfADay) {
  const struct {
    std::int32_t nStartDay;
    double nStartSeconds;
    LocalMoment now;
    double nExpected;
  } aCases[] = {
      {kDay, 36000.25, {kDay, 36010.75}, 10.5},
      {kDay, 36000, {kDay + 1, 36000}, 86399},
      {kDay, 36000, {kDay + 2, 36000}, 172798},
      {kDay, 86000, {kDay + 1, 10}, 409},
      {kDay, 100, {kDay - 1, 200}, 0},
      {kDay, 500, {kDay, 400}, 0},  // the clock set back on the same day
  };
  for (const auto& c : aCases)
    EXPECT_DOUBLE_EQ(SECSFROMSTART(c.nStartDay, c.nStartSeconds, c.now), c.nExpected)
        << c.now.nJulian - c.nStartDay << " days on, at " << c.now.nSeconds;
}

// Two days give 2 * 86399 = 172798 seconds, which is 47 * 3600 + 59 * 60 + 58.
TEST(ElapsedTime, twoDaysOnAtTheSameTimeReads47Hours59Mins58Secs) {
  EXPECT_EQ(elapsedText(SECSFROMSTART(kDay, 45296.5, {kDay + 2, 45296.5})),
            "47 hours 59 mins 58 secs ");
}

TEST(ElapsedTime, textDropsFractionsAndLeadingBlanks) {
  EXPECT_EQ(elapsedText(0), "0 hours 0 mins 0 secs ");
  EXPECT_EQ(elapsedText(3723.9), "1 hours 2 mins 3 secs ");
  EXPECT_EQ(elapsedText(360000), "100 hours 0 mins 0 secs ");
}

class TimeFromStart : public testing::Test {
 protected:
  // The start moment is shared by the whole process, so it is put back after each test.
  void SetUp() override { saved = startMoment(); }
  void TearDown() override { setStartMoment(saved); }
  StartMoment saved;
};

TEST_F(TimeFromStart, measuresFromTheRecordedStartMoment) {
  setStartMoment({kDay, 32400});
  EXPECT_EQ(TIMEFROMSTART({kDay, 36123}), "1 hours 2 mins 3 secs ");
}

TEST_F(TimeFromStart, startNeverRecorded_recordsItNowAndReadsZero) {
  // A default StartMoment stands for one never recorded.
  setStartMoment({});
  EXPECT_EQ(TIMEFROMSTART({kDay, 5000.5}), "0 hours 0 mins 0 secs ");
  EXPECT_EQ(startMoment().nJulian, kDay);
  EXPECT_DOUBLE_EQ(startMoment().nSeconds, 5000.5);
}

TEST(TimeOfDay, isTwoDigitHoursMinutesAndSeconds) {
  EXPECT_EQ(timeOfDayText(0), "00:00:00");
  EXPECT_EQ(timeOfDayText(36123.99), "10:02:03");
  EXPECT_EQ(timeOfDayText(86399), "23:59:59");
}

}  // namespace
}  // namespace ws
