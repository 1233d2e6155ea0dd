#pragma once

#include <string>
#include <vector>

// The run's settings, read by the command line, the naming and the file
// handling alike: they sit below all three.
namespace settings {

constexpr std::size_t maxFileSpecs = 10;
constexpr std::size_t maxPathText = 143;

// The run's settings, filled while the arguments are read and only read afterwards.
struct RunOptions {
  bool debugTrace = false;
  bool dateMode = false;
  bool sequenceMode = false;
  bool julianMode = false;
  bool templateMode = false;
  bool copyOnly = false;
  bool verbose = false;
  bool appendSequence = false;
  bool highestScan = false;
  std::string destinationPath;  // empty, or ending in a backslash
  std::vector<std::string> fileSpecs;
};

}  // namespace settings
