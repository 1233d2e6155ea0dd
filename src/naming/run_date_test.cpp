/*
 * Checks the calendar arithmetic at the places where it can slip: the epoch, leap days and the
 * ends of months and years. Both tests run a table of cases through expect_date, which also
 * compares the day of the year.
 */
#include "naming/run_date.h"

#include <gtest/gtest.h>

namespace naming {
namespace {

constexpr std::int64_t nanosPerSecond = 1000000000;

void expect_date(const platform::DosDate& date, int year, int month, int day, int dayOfYear) {
  EXPECT_EQ(date.year, year);
  EXPECT_EQ(date.month, month);
  EXPECT_EQ(date.day, day);
  EXPECT_EQ(date.dayOfYear, dayOfYear);
}

TEST(RunDateCalendar, TellsTheUtcDayOfATime) {
  struct Case {
    const char* description;
    std::int64_t seconds;
    int year, month, day, dayOfYear;
  };
  // The negative time needs rounding down instead of toward zero. In 2100, 1 March is day 59 + 1 =
  // 60, while in leap year 2028 it is day 61.
  const Case cases[] = {
      {"the epoch", 0, 1970, 1, 1, 1},
      {"a second before it", -1, 1969, 12, 31, 365},
      {"29 February 2028", 1835395200, 2028, 2, 29, 60},
      {"the last second of 2028", 1861919999, 2028, 12, 31, 366},
      {"1 March 2100, no leap year", 4107542400, 2100, 3, 1, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // The largest case, about 4.1e18 nanoseconds, still fits a signed 64-bit integer.
    expect_date(utc_date_at(c.seconds * nanosPerSecond), c.year, c.month, c.day, c.dayOfYear);
  }
}

TEST(RunDateCalendar, YesterdayIsThePreviousCalendarDay) {
  struct Case {
    const char* description;
    platform::DosDate today;
    int year, month, day, dayOfYear;
  };
  const Case cases[] = {
      {"within a month", {2027, 5, 10, 130}, 2027, 5, 9, 129},
      {"into February of a leap year", {2028, 3, 1, 61}, 2028, 2, 29, 60},
      {"into February of a common year", {2027, 3, 1, 60}, 2027, 2, 28, 59},
      {"into the last year", {2029, 1, 1, 1}, 2028, 12, 31, 366},
      {"into a 30-day month", {2027, 5, 1, 121}, 2027, 4, 30, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    expect_date(previous_day(c.today), c.year, c.month, c.day, c.dayOfYear);
  }
}

}  // namespace
}  // namespace naming
