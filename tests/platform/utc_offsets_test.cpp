#include "platform/utc_offsets.h"

#include <gtest/gtest.h>
#include <time.h>

#include <optional>

#include "tests/support/scoped_environment.h"

namespace ws {
namespace {

// Local time of a zone with daylight saving, given by rule so that no zone
// files are needed: UTC+1, UTC+2 from the last Sunday of March, 01:00 UTC,
// to the last Sunday of October, 01:00 UTC.
class CentralEuropeanTime : public testing::Test {
 protected:
  void SetUp() override { tzset(); }
  void TearDown() override {
    zone.reset();
    tzset();
  }
  std::optional<test::ScopedEnvironment> zone{std::in_place, "TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST_F(CentralEuropeanTime, offsetIsTheOneInForceAtTheMoment_toTheSecond) {
  constexpr std::int64_t kMarch29At0100Utc = 1774746000;    // 2026-03-29 01:00:00 UTC
  constexpr std::int64_t kOctober25At0100Utc = 1792890000;  // 2026-10-25 01:00:00 UTC
  UtcOffsets offsets;
  // Read from a start-up in February, for the year ahead.
  offsets.read(kMarch29At0100Utc - 40 * 86400, kMarch29At0100Utc + 365 * 86400);
  const std::pair<std::int64_t, long> aCases[] = {
      {kMarch29At0100Utc - 40 * 86400, 3600},
      {kMarch29At0100Utc - 1, 3600},
      {kMarch29At0100Utc, 7200},
      {kOctober25At0100Utc - 1, 7200},
      {kOctober25At0100Utc, 3600},
      {kOctober25At0100Utc + 200 * 86400, 7200},
      {kMarch29At0100Utc - 400 * 86400, 3600},  // before the span: its first offset
  };
  for (const auto& [nMoment, nOffset] : aCases)
    EXPECT_EQ(offsets.offsetAt(nMoment), nOffset) << nMoment;
}

}  // namespace
}  // namespace ws
