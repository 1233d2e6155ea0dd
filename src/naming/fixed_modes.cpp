/*
 * Composes destination names for the modes that look for a free name, and the date text that one
 * of them uses. build_date_part fills plan.datePart, which date_letters_name puts at the front of
 * its candidates. Each mode returns a free name, or writes one message and returns nothing. The
 * sequence and letter searches share namer.sequence.sequenceCounter, which moves past the name
 * given so that the next file goes on from there; the Julian mode has a single candidate and
 * leaves the counter alone.
 */
#include "naming/fixed_modes.h"

#include "naming/destination_limit.h"
#include "platform/console/output.h"
#include "platform/dos/dos_names.h"

namespace naming {

namespace {

constexpr std::string_view julianTaken = "E006:- File %s already exists.  Nothing done with %s\n";
constexpr std::string_view noNumbersLeft =
    "E007:- Ran out of sequence numbers at 999.  Nothing done with %s\n";
constexpr std::string_view noLettersLeft =
    "E008:- Ran out of sequence letters at ZZ.  Nothing done with %s\n";
// The carriage return puts the cursor back at the start of the line, where the blanks of
// scanBlanked then cover this text.
constexpr std::string_view scanStarted = "Scanning for highest number...\r";
constexpr std::string_view scanBlanked = "                              \n";

std::string date_text(char letter, const DateFields& date) {
  if (letter == 'y') return date.year;
  if (letter == 'm') return date.month;
  return date.day;
}

bool taken(Namer& namer, const std::string& name) { return platform::taken(namer.dos, name); }

// Moves the counter past the highest number in use. True when the scan has
// just seen the counter's own name free, so the search need not test it again.
bool scan_for_highest(Namer& namer, const std::string& prefix) {
  if (namer.options.verbose) namer.out.write(scanStarted);
  int& counter = namer.sequence.sequenceCounter;
  for (int n = 0; n <= lastSequenceNumber; ++n) {
    if (taken(namer, prefix + sequence_number(n))) counter = n;
  }
  // With 002 and 003 in use the counter goes to 3 and then to 4; with none in use it is just one
  // more than its start, so 0 gives 1.
  ++counter;
  if (namer.options.verbose) namer.out.write(scanBlanked);
  // The loop tested 0 to 999 only: a counter still below 0, or at 1000 after a taken 999, has not
  // been seen free.
  return counter >= 0 && counter <= lastSequenceNumber;
}

}  // namespace

void build_date_part(std::string_view value, NamingPlan& plan) {
  std::string placed;
  for (char c : value) {
    char letter = platform::dos_lower(c);
    bool dateLetter = letter == 'y' || letter == 'm' || letter == 'd';
    // A repeated letter keeps its first place, so dyd places d and y and gives 2589 for 25
    // December 1989.
    if (!dateLetter || placed.find(letter) != std::string::npos) continue;
    placed.push_back(letter);
  }
  plan.datePart = date_part_of(placed, plan.date);
  plan.dateOrder = placed;
}

// The order may hold only y, m and d in lower case, since date_text gives the day for whatever
// else it gets.
std::string date_part_of(std::string_view order, const DateFields& date) {
  std::string part;
  for (char letter : order) part += date_text(letter, date);
  return part;
}

namespace detail {

std::optional<std::string> julian_name(Namer& namer, std::string_view sourcePath,
                                       std::string_view baseName) {
  std::string candidate =
      namer.options.destinationPath + std::string(baseName) + "." + namer.plan.date.dayOfYear;
  if (!fits_or_refuse(namer, candidate, sourcePath)) return std::nullopt;
  if (!taken(namer, candidate)) return candidate;
  namer.out.write(platform::fill(julianTaken, {candidate, sourcePath}));
  return std::nullopt;
}

std::optional<std::string> sequence_name(Namer& namer, std::string_view sourcePath,
                                         std::string_view baseName) {
  std::string prefix = namer.options.destinationPath + std::string(baseName) + ".";
  // Every number from -99 to 999 takes three characters, so one check covers all.
  if (!fits_or_refuse(namer, prefix + sequence_number(0), sourcePath)) return std::nullopt;
  bool knownFree = false;
  if (namer.options.highestScan && namer.sequence.highestScanPending) {
    knownFree = scan_for_highest(namer, prefix);
  }
  int& counter = namer.sequence.sequenceCounter;
  for (int n = counter; n <= lastSequenceNumber; ++n, knownFree = false) {
    std::string candidate = prefix + sequence_number(n);
    if (knownFree || !taken(namer, candidate)) {
      counter = n + 1;
      return candidate;
    }
  }
  namer.out.write(platform::fill(noNumbersLeft, {sourcePath}));
  return std::nullopt;
}

std::optional<std::string> date_letters_name(Namer& namer, std::string_view sourcePath,
                                             std::string_view extension) {
  std::string prefix = namer.options.destinationPath + namer.plan.datePart;
  int& counter = namer.sequence.sequenceCounter;
  // Below 0 there are no letters: the search starts at A.
  for (int n = counter < 0 ? 0 : counter; n <= lastLetterIndex; ++n) {
    std::string candidate = prefix + sequence_letters(n) + std::string(extension);
    // Checked for each candidate, as the step from Z to AA makes the name one character longer.
    if (!fits_or_refuse(namer, candidate, sourcePath)) return std::nullopt;
    if (!taken(namer, candidate)) {
      counter = n + 1;
      return candidate;
    }
  }
  namer.out.write(platform::fill(noLettersLeft, {sourcePath}));
  return std::nullopt;
}

}  // namespace detail

}  // namespace naming
