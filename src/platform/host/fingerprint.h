#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A 64-bit digest of a file's bytes in the manner of FNV-1a, taken eight
// bytes at a time and fed piece by piece in any sizes: tells one build of a
// program from every other file the program may meet.
class Fingerprint {
 public:
  void add(std::string_view bytes) {
    for (char c : bytes) {
      pending_ |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * pendingBytes_);
      if (++pendingBytes_ == 8) take_pending();
    }
  }
  std::uint64_t value() const {
    Fingerprint last = *this;
    last.take_pending();
    return last.value_ ^ length_;
  }

 private:
  void take_pending() {
    value_ = (value_ ^ pending_) * prime;
    length_ += pendingBytes_;
    pending_ = 0;
    pendingBytes_ = 0;
  }

  static constexpr std::uint64_t prime = 0x100000001b3ULL;
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
  std::uint64_t pending_ = 0;
  unsigned pendingBytes_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace platform
