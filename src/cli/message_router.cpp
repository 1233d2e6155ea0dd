#include "cli/message_router.h"

#include <utility>

#include "help/help.h"

namespace cli {

namespace {

// Every line reaches the router as soon as it is written, so that the
// interpreter's lines, which go to standard output by another way, follow
// the program's own in order.
constexpr std::size_t passEachWrite = 1;

// The second line of a message (W014's choice, W005's host name) is indented by as much.
constexpr std::string_view continuation = "       ";
// The lines a run prints of its work, never of a failure: the -v and preview
// lines, the -v note of a file passed over, the -h scan's line and the -! trace.
constexpr std::string_view outputStarts[] = {"Processed ",     "Would ",
                                             "Passed over ",   "Scanning for highest number",
                                             "Destination = ", "After processing '",
                                             "Final result = "};
constexpr std::string_view failureWarnings[] = {"W002", "W012"};
constexpr std::string_view unmatchedWarning = "W005";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_output_line(std::string_view line) {
  for (std::string_view start : outputStarts)
    if (line.starts_with(start)) return true;
  return false;
}

}  // namespace

bool is_coded_message(std::string_view line) {
  if (line.size() < 6 || (line[0] != 'A' && line[0] != 'E' && line[0] != 'W')) return false;
  return is_digit(line[1]) && is_digit(line[2]) && is_digit(line[3]) && line[4] == ':' &&
         line[5] == '-';
}

MessageRouter::MessageRouter(platform::Output& standard, platform::Output& errors)
    : platform::Output(passEachWrite), standard_(standard), errors_(errors) {}

MessageRouter::~MessageRouter() { settle(); }

void MessageRouter::settle() {
  flush();
  if (!partial_.empty()) take_line(std::exchange(partial_, {}));
  standard_.write(held_);
  held_.clear();
  standard_.flush();
  errors_.flush();
  if (standard_.write_failed()) note_write_failure();
}

void MessageRouter::emit(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      partial_.append(text);
      return;
    }
    partial_.append(text.substr(0, end + 1));
    text.remove_prefix(end + 1);
    take_line(std::exchange(partial_, {}));
  }
}

void MessageRouter::take_line(std::string_view line) {
  if (line.starts_with(help::manualHeading)) inManual_ = true;
  if (inManual_) {
    standard_.write(held_);
    held_.clear();
    standard_.write(line);
    return;
  }
  count(line);
  if (apart_) return route(line);
  standard_.write(line);
}

void MessageRouter::count(std::string_view line) {
  if (!is_coded_message(line)) return;
  std::string_view code = line.substr(0, 4);
  if (code == unmatchedWarning) ++tally_.unmatched;
  for (std::string_view warning : failureWarnings)
    if (code == warning) ++tally_.failures;
  if (line[0] == 'E') ++tally_.failures;
}

void MessageRouter::route(std::string_view line) {
  bool carriesOn = lastWasMessage_ && line.starts_with(continuation);
  lastWasMessage_ = is_coded_message(line) || carriesOn;
  if (lastWasMessage_) {
    standard_.flush();
    errors_.write(held_);
    errors_.write(line);
    errors_.flush();
  } else if (is_output_line(line)) {
    standard_.write(held_);
    standard_.write(line);
  } else {
    held_.append(line);
    return;
  }
  held_.clear();
}

}  // namespace cli
