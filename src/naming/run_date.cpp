/*
 * Reads the date a run is told to use, does the calendar arithmetic in UTC and writes the
 * resulting date into a naming plan. Only a literal date is resolved while its text is read; the
 * word forms come back with just their kind set. Each date computed here takes its day of the year
 * from day_of_year, so its four fields agree.
 */
#include "naming/run_date.h"

namespace naming {

namespace {

constexpr int daysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::int64_t nanosPerDay = 86400LL * 1000000000LL;
constexpr std::size_t isoDateLength = 10;  // YYYY-MM-DD

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Expects a month from 1 to 12: any other number would count as a 31-day month.
int days_in_month(int year, int month) {
  if (month == 2) return is_leap(year) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

std::optional<int> digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<platform::DosDate> read_iso_date(std::string_view text) {
  if (text.size() != isoDateLength || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto year = digits(text.substr(0, 4)), month = digits(text.substr(5, 2)),
       day = digits(text.substr(8, 2));
  // The month must be in range before day_of_year uses it as a table index.
  if (!year || !month || !day || *month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  return platform::DosDate{*year, *month, *day, day_of_year(*year, *month, *day)};
}

// The civil date of a day counted from 1970-01-01 (the proleptic Gregorian calendar).
platform::DosDate civil_from_days(std::int64_t days) {
  days += 719468;
  // Division truncates toward zero, so a negative count is shifted first to round down to its
  // 400-year era.
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  // Years start on 1 March here, which puts a leap day last. Day 0 gives year 369 of era 4, day
  // 306, hence 1 January 1970.
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return platform::DosDate{year, month, day, day_of_year(year, month, day)};
}

}  // namespace

int day_of_year(int year, int month, int day) {
  return daysBefore[month - 1] + day + (is_leap(year) && month > 2 ? 1 : 0);
}

std::optional<RunDate> read_run_date(std::string_view value) {
  if (value == "today") return RunDate{DateKind::Today, {}};
  if (value == "yesterday") return RunDate{DateKind::Yesterday, {}};
  if (value == "modified") return RunDate{DateKind::Modified, {}};
  if (auto date = read_iso_date(value)) return RunDate{DateKind::Fixed, *date};
  return std::nullopt;
}

platform::DosDate previous_day(const platform::DosDate& date) {
  int year = date.year, month = date.month, day = date.day - 1;
  if (day == 0) {
    month = month == 1 ? 12 : month - 1;
    // Month 12 is reached only from January, and the year must change before the month's length is
    // taken.
    if (month == 12) --year;
    day = days_in_month(year, month);
  }
  return platform::DosDate{year, month, day, day_of_year(year, month, day)};
}

platform::DosDate utc_date_at(std::int64_t nanosSinceEpoch) {
  std::int64_t days = nanosSinceEpoch / nanosPerDay;
  // One nanosecond before 1970 divides to day 0, but belongs to day -1.
  if (nanosSinceEpoch % nanosPerDay < 0) --days;
  return civil_from_days(days);
}

void take_date(NamingPlan& plan, const DateFields& date) {
  plan.date = date;
  plan.datePart = date_part_of(plan.dateOrder, date);
  for (TemplateOp& op : plan.program.ops) {
    // Pieces for '[' and '.' keep their text.
    if (op.letter != '[' && op.letter != '.') op.piece = template_date_piece(op.letter, date);
  }
}

}  // namespace naming
