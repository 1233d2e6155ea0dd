#include <cstdint>

// 64-bit division for 16-bit code. The compiler calls these for every 64-bit
// division; libgcc's own are 32-bit code and cannot run in real mode. Shift
// and subtract, one bit a step: the program divides 64-bit numbers only to
// print them.

namespace {

std::uint64_t divide(std::uint64_t numerator, std::uint64_t denominator, std::uint64_t* remainder) {
  if (denominator == 0) __builtin_trap();
  std::uint64_t quotient = 0, rest = 0;
  for (int bit = 63; bit >= 0; --bit) {
    rest = (rest << 1) | ((numerator >> bit) & 1);
    if (rest >= denominator) {
      rest -= denominator;
      quotient |= std::uint64_t{1} << bit;
    }
  }
  if (remainder) *remainder = rest;
  return quotient;
}

std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                   : static_cast<std::uint64_t>(value);
}

}  // namespace

extern "C" {

std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* r) {
  return divide(n, d, r);
}
std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return divide(n, d, nullptr); }

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
  std::uint64_t r;
  divide(n, d, &r);
  return r;
}

std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
  std::uint64_t q = divide(magnitude(n), magnitude(d), nullptr);
  return (n < 0) != (d < 0) ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
  std::uint64_t r;
  divide(magnitude(n), magnitude(d), &r);
  return n < 0 ? -static_cast<std::int64_t>(r) : static_cast<std::int64_t>(r);
}

}  // extern "C"
