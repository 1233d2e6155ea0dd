#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "naming/naming.h"
#include "platform/dos/dos.h"

// The date a run names its files by, when it is not today's local date.
namespace naming {

enum class DateKind { Today, Yesterday, Fixed, Modified };

struct RunDate {
  DateKind kind = DateKind::Today;
  platform::DosDate fixed;  // for Fixed
};

// today, yesterday, modified or a real YYYY-MM-DD date; nothing for anything else.
std::optional<RunDate> read_run_date(std::string_view value);
// The calendar day before, across a month's and a year's end.
platform::DosDate previous_day(const platform::DosDate& date);
// The calendar day in UTC of a time in nanoseconds since 1970.
platform::DosDate utc_date_at(std::int64_t nanosSinceEpoch);
int day_of_year(int year, int month, int day);
// Every date part of the plan (the -d text, the template's Y M D J, -j's
// extension) from now on follows `date`.
void take_date(NamingPlan& plan, const DateFields& date);

}  // namespace naming
