/*
 * Sets and resets the sequence counter and turns numbers into padded digits or letters. An -a
 * value goes through take_sequence_start, and reset_for_file_spec decides whether the counter
 * survives into a file spec. The text functions take their number as an argument and never touch
 * the counter.
 */
#include <cstdlib>
#include <string>

#include "naming/naming.h"

namespace naming {

namespace {

constexpr std::size_t startFieldWidth = 3;  // "%3d": sign and digits together
constexpr int lettersPerPlace = 26;

bool is_scan_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string zero_padded(int value, std::size_t width) {
  // Widened first, because the lowest int has no positive counterpart in int.
  std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
  std::string sign = value < 0 ? "-" : "";
  // Also guards the unsigned subtraction, which would wrap for 1000 at width 3.
  if (sign.size() + digits.size() < width)
    digits.insert(0, width - sign.size() - digits.size(), '0');
  return sign + digits;
}

std::string sequence_number(int n) { return zero_padded(n, 3); }

void take_sequence_start(std::string_view value, SequenceState& state) {
  std::size_t start = 0;
  while (start < value.size() && is_scan_blank(value[start])) ++start;
  std::string_view field = value.substr(start, startFieldWidth);
  std::size_t pos = 0;
  bool negative = false;
  if (!field.empty() && (field[0] == '+' || field[0] == '-')) {
    negative = field[0] == '-';
    pos = 1;
  }
  int number = 0;
  std::size_t digits = 0;
  for (; pos < field.size() && is_digit(field[pos]); ++pos, ++digits) {
    number = number * 10 + (field[pos] - '0');
  }
  // The digit count tells "0", which sets the counter to 0, from "-", which leaves it alone.
  if (digits == 0) return;
  state.sequenceCounter = negative ? -number : number;
}

void reset_for_file_spec(const settings::RunOptions& options, SequenceState& state) {
  if (!options.appendSequence) state.sequenceCounter = 0;
}

std::string sequence_letters(int n) {
  // Numbers outside A..ZZ would need characters outside A to Z; they get none.
  if (n < 0 || n > lastLetterIndex) return {};
  int high = n / lettersPerPlace;
  char low = static_cast<char>('A' + n % lettersPerPlace);
  if (high == 0) return std::string(1, low);
  // Here high is 1 or more, so 1 means A: 27 gives high 1 and low B, hence AB.
  return std::string{static_cast<char>('A' + high - 1), low};
}

}  // namespace naming
