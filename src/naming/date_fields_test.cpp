/*
 * Checks how a DOS date becomes the four zero-padded texts used in names. A table goes straight
 * through date_fields_from, which needs no host; a second test sets the date of a fake host and
 * reads it through HostDos and read_date_fields, so that the way from the DOS layer is covered
 * too.
 */
#include <gtest/gtest.h>

#include "naming/naming.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"

namespace naming {
namespace {

TEST(DateFields, FormsTheFourTextsFromTheLocalDate) {
  struct Case {
    const char* description;
    // The fourth number is the day of the year counted from 1, while the expected text counts from
    // 0: 359 must give 358.
    platform::DosDate date;
    DateFields expected;
  };
  const Case cases[] = {
      {"christmas of a common year", {1989, 12, 25, 359}, {"89", "12", "25", "358"}},
      {"1 January counts from 000", {1990, 1, 1, 1}, {"90", "01", "01", "000"}},
      {"1 February is day 031", {1989, 2, 1, 32}, {"89", "02", "01", "031"}},
      {"31 December of a common year", {1989, 12, 31, 365}, {"89", "12", "31", "364"}},
      {"31 December of a leap year", {1992, 12, 31, 366}, {"92", "12", "31", "365"}},
      {"christmas of a leap year", {1992, 12, 25, 360}, {"92", "12", "25", "359"}},
      {"the year 1999", {1999, 12, 31, 365}, {"99", "12", "31", "364"}},
      {"the year 2000 gives 00", {2000, 3, 9, 69}, {"00", "03", "09", "068"}},
      {"the year 2009 keeps its leading zero", {2009, 7, 4, 185}, {"09", "07", "04", "184"}},
      {"the year 2026 gives 26", {2026, 12, 24, 358}, {"26", "12", "24", "357"}},
      {"a year with a leading zero", {1905, 7, 4, 185}, {"05", "07", "04", "184"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    DateFields got = date_fields_from(c.date);
    EXPECT_EQ(got.year, c.expected.year);
    EXPECT_EQ(got.month, c.expected.month);
    EXPECT_EQ(got.day, c.expected.day);
    EXPECT_EQ(got.dayOfYear, c.expected.dayOfYear);
  }
}

TEST(DateFields, ReadsTheDateOnceFromTheDosLayer) {
  platform::FakeHost host;
  platform::StringOutput out;
  platform::HostDos dos{host, out};
  // The year 2000 leaves 0 after % 100 and day 1 leaves 0 after the subtraction, so both texts are
  // nothing but padding.
  host.set_date({2000, 1, 1, 1});
  DateFields got = read_date_fields(dos);
  EXPECT_EQ(got.year, "00");
  EXPECT_EQ(got.month, "01");
  EXPECT_EQ(got.day, "01");
  EXPECT_EQ(got.dayOfYear, "000");
}

}  // namespace
}  // namespace naming
