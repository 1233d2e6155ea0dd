// Writes a header holding the fingerprint of a built program, for the build:
//   fingerprint_tool PROGRAM HEADER
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/fingerprint.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fingerprint_tool PROGRAM HEADER\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return 1;
  platform::Fingerprint print;
  print.add(bytes);
  std::ofstream out(argv[2]);
  out << "#pragma once\n#include <cstdint>\n"
      << "// The fingerprint of the command.com built beside this program.\n"
      << "inline constexpr std::uint64_t ownInterpreterFingerprint = 0x" << std::hex
      << print.value() << "ULL;\n";
  return out.good() ? 0 : 1;
}
