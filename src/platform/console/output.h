#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The one buffered output stream that every line of the program goes through.
// Text is kept in order; flush() hands it to the sink (standard output in the
// program, a string in tests).
// A platform sets how much text is held before it is handed on: a small
// real-mode program cannot hold a large buffer.
class Output {
 public:
  static constexpr std::size_t defaultFlushThreshold = 8192;
  explicit Output(std::size_t flushThreshold = defaultFlushThreshold)
      : flushThreshold_(flushThreshold) {}
  virtual ~Output() = default;
  void write(std::string_view text);
  void write_char(char c);
  void flush();
  // Whether some text could not be handed on (a full disk, a closed pipe).
  bool write_failed() const { return writeFailed_; }
  // Says on the error stream, where the platform has one, why text was lost.
  virtual void report_write_failure() {}

 protected:
  virtual void emit(std::string_view text) = 0;
  void note_write_failure() { writeFailed_ = true; }

 private:
  std::size_t flushThreshold_;
  std::string buffer_;
  bool writeFailed_ = false;
};

// Collects everything written, for tests.
class StringOutput : public Output {
 public:
  const std::string& text();

 protected:
  void emit(std::string_view text) override;

 private:
  std::string text_;
};

// Fills a message pattern: each %s, %d or %c takes the next argument as plain
// text, so that user and file-system text is never read as a format.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

// The line a program prints on standard error when its standard output took
// no more text: with the host's reason, or bare when it gave none.
std::string write_failure_line(std::string_view reason);

}  // namespace platform
