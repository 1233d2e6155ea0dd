/*
 * Collects text in a buffer and passes it to emit() once the threshold is reached or a flush is
 * asked for, and fills message patterns without a format function.
 */
#include "platform/console/output.h"

namespace platform {

void Output::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= flushThreshold_) flush();
}

void Output::write_char(char c) {
  buffer_.push_back(c);
  if (buffer_.size() >= flushThreshold_) flush();
}

void Output::flush() {
  if (buffer_.empty()) return;
  // The sink gets a view into the buffer, so clearing has to wait until it returns.
  emit(buffer_);
  buffer_.clear();
}

const std::string& StringOutput::text() {
  // Text still held in the buffer would otherwise be absent from the result.
  flush();
  return text_;
}

void StringOutput::emit(std::string_view text) { text_.append(text); }

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string result;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    bool directive = c == '%' && i + 1 < pattern.size() &&
                     (pattern[i + 1] == 's' || pattern[i + 1] == 'd' || pattern[i + 1] == 'c');
    // Once the arguments run out, a directive is copied as it stands.
    if (directive && next != args.end()) {
      result.append(*next++);
      ++i;
    } else {
      result.push_back(c);
    }
  }
  return result;
}

namespace {

constexpr std::string_view writeError = "vornikat: write error\n";
constexpr std::string_view writeErrorBecause = "vornikat: write error: %s\n";

}  // namespace

std::string write_failure_line(std::string_view reason) {
  return reason.empty() ? std::string(writeError) : fill(writeErrorBecause, {reason});
}

}  // namespace platform
