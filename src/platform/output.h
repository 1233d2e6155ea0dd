#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The one buffered output stream that every line of the program goes through.
// Text is kept in order; flush() hands it to the sink (standard output in the
// program, a string in tests).
class Output {
 public:
  virtual ~Output() = default;
  void write(std::string_view text);
  void write_char(char c);
  void flush();

 protected:
  virtual void emit(std::string_view text) = 0;

 private:
  std::string buffer_;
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

// Writes to the process's standard output (file descriptor 1).
class StdoutOutput : public Output {
 public:
  ~StdoutOutput() override;

 protected:
  void emit(std::string_view text) override;
};

// Fills a message pattern: each %s, %d or %c takes the next argument as plain
// text, so that user and file-system text is never read as a format.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace platform
