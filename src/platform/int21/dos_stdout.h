#pragma once

#include <cstddef>
#include <string_view>

#include "platform/console/output.h"

namespace platform {

// Standard output on DOS: handed to DOS (40h, handle 1) every 512 bytes,
// each "\n" written as CR LF. A small real-mode program cannot hold more.
class DosStdout : public Output {
 public:
  static constexpr std::size_t flushThreshold = 512;
  DosStdout() : Output(flushThreshold) {}

 protected:
  void emit(std::string_view text) override;
};

}  // namespace platform
