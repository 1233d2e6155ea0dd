#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console/output.h"

namespace cli {

// What the run's coded messages told, counted as they pass.
struct MessageTally {
  std::size_t failures = 0;   // E messages, W012 and W002: a file not transferred or kept
  std::size_t unmatched = 0;  // W005: a file spec that matched nothing
};

// The program's own output on its way to the standard streams. Every coded
// line (A, E or W) is counted; with the errors apart, each coded line goes to
// the error stream together with the lines just above it that led to it (the
// banner above an abort, a refusal's reason above its E009) and the indented
// lines that carry it on, while `Processed` and `Would` lines and everything
// else stay on standard output. The manual, once its heading passes, goes to
// standard output whole: it quotes the messages it explains.
class MessageRouter : public platform::Output {
 public:
  MessageRouter(platform::Output& standard, platform::Output& errors);
  ~MessageRouter() override;

  void route_errors_apart(bool apart) { apart_ = apart; }
  void report_write_failure() override { standard_.report_write_failure(); }
  const MessageTally& tally() const { return tally_; }
  // Hands the lines still held (no message followed them) to standard output
  // and flushes both streams; a write standard output failed is then known.
  void settle();

 protected:
  void emit(std::string_view text) override;

 private:
  void take_line(std::string_view line);
  void count(std::string_view line);
  void route(std::string_view line);

  platform::Output& standard_;
  platform::Output& errors_;
  bool apart_ = false;
  bool inManual_ = false;
  bool lastWasMessage_ = false;
  std::string partial_;
  std::string held_;
  MessageTally tally_;
};

// Whether a line opens with a message code: a letter A, E or W, three digits and ":-".
bool is_coded_message(std::string_view line);

}  // namespace cli
