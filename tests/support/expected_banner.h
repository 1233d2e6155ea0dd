#pragma once

// The banner block as the program prints it before a message, spelled out
// here rather than taken from the code, so that a change to it shows in tests.
#include <string>

namespace test_support {

inline std::string expected_banner(const std::string& message) {
  return "VORNIKAT " VORNIKAT_VERSION
         " - unique file names, DOS style. Free to use, no warranty.\n"
         "\n"
         "Usage: VORNIKAT filename [filename...] -switch(es)\n"
         "       Switches: -d:ymd -s -p:path -j -c -v -a:nnn -h -f:xxxxxxxx.xxx\n"
         "       Use VORNIKAT -? for extensive help (redirection suggested)\n"
         "\n" +
         message + "\n";
}

}  // namespace test_support
