/*
 * Gathers text in a buffer and hands it to the sink's emit() once 8192 bytes are waiting or
 * flush() is called.
 */
#include "platform/output.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
constexpr std::size_t flushThreshold = 8192;
}

void Output::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= flushThreshold) flush();
}

void Output::write_char(char c) {
  buffer_.push_back(c);
  if (buffer_.size() >= flushThreshold) flush();
}

void Output::flush() {
  if (buffer_.empty()) return;
  // The view given to emit() points into buffer_, so clearing has to wait until it returns.
  emit(buffer_);
  buffer_.clear();
}

const std::string& StringOutput::text() {
  flush();
  return text_;
}

void StringOutput::emit(std::string_view text) { text_.append(text); }

// The base destructor could not do this: by then the derived part is gone and emit() is pure
// virtual again.
StdoutOutput::~StdoutOutput() { flush(); }

void StdoutOutput::emit(std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    // The C runtime writes at most an unsigned int of bytes per call; in text
    // mode it turns each "\n" into CR LF.
    constexpr std::size_t largestWrite = std::size_t{1} << 30;
    auto count = static_cast<unsigned>(text.size() < largestWrite ? text.size() : largestWrite);
    int written = ::write(1, text.data(), count);
#else
    ssize_t written = ::write(1, text.data(), text.size());
#endif
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to report a broken standard output
    // A short write leaves the rest for the next round: 4 of 10 bytes written leaves 6.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string result;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    bool directive = c == '%' && i + 1 < pattern.size() &&
                     (pattern[i + 1] == 's' || pattern[i + 1] == 'd' || pattern[i + 1] == 'c');
    // Once the arguments run out, directives stay as text: "%s %d" with only "a" gives "a %d".
    // Inserted text is not scanned again.
    if (directive && next != args.end()) {
      result.append(*next++);
      ++i;
    } else {
      result.push_back(c);
    }
  }
  return result;
}

}  // namespace platform
