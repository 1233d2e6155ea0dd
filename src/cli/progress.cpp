/*
 * Draws a single line of progress over itself on a terminal while passing the calls it overrides
 * on to the next watcher in the chain. takes_over counts the files seen, finished counts those
 * done and their bytes, and both then let draw_when_due decide by the clock. Nothing else prompts
 * a drawing, so the line stands still during one long transfer.
 */
#include "cli/progress.h"

#include <cstdio>

namespace cli {

namespace {

constexpr std::int64_t nanosPerSecond = 1000000000;
constexpr std::int64_t quietStart = nanosPerSecond;  // a short run shows nothing
constexpr std::int64_t redrawStep = nanosPerSecond / 10;
constexpr std::string_view progressLine = "%s of %s files, %s copied, %s/s";
constexpr const char* unitNames[] = {"B", "KB", "MB", "GB", "TB"};
constexpr double unitStep = 1024.0;

}  // namespace

std::string shown_bytes(std::uint64_t bytes) {
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // 1536 becomes 1.5 KB, while 1023 stays in whole bytes. The last unit has no next one, so larger
  // values just grow in TB.
  while (value >= unitStep && unit + 1 < std::size(unitNames)) {
    value /= unitStep;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, unitNames[unit]);
  return text;
}

ProgressWatcher::ProgressWatcher(platform::Output& terminal, platform::HostSystem& clock,
                                 platform::DosServices& dos, files::TransferWatcher* inner)
    : ChainedWatcher(inner),
      terminal_(terminal),
      clock_(clock),
      dos_(dos),
      started_(clock.now_stamp()) {}

// The line goes as it came: blanks over it, and the cursor back at its start.
ProgressWatcher::~ProgressWatcher() {
  if (drawnWidth_ == 0) return;
  terminal_.write("\r" + std::string(drawnWidth_, ' ') + "\r");
  terminal_.flush();
}

void ProgressWatcher::finished(const files::Transfer& transfer, files::TransferEnd end) {
  if (end != files::TransferEnd::NotMade) {
    ++done_;
    platform::FileFacts made;
    // A rename copies no data and adds no bytes. For the rest the size is read from the
    // destination, and if that fails the file still counts as done.
    if (transfer.method != files::TransferMethod::Rename &&
        dos_.file_facts(transfer.destination, made) == 0)
      bytes_ += static_cast<std::uint64_t>(made.size);
  }
  ChainedWatcher::finished(transfer, end);
  draw_when_due();
}

bool ProgressWatcher::takes_over(files::FileJob& job, const files::SourceFile& file,
                                 const std::string& sourcePath) {
  // Counted before the inner watcher answers, so a file it takes over is seen too.
  ++seen_;
  draw_when_due();
  return ChainedWatcher::takes_over(job, file, sourcePath);
}

void ProgressWatcher::draw_when_due() {
  std::int64_t now = clock_.now_stamp();
  // The first test also keeps line() from dividing by zero: at least one second has passed
  // whenever it is called.
  if (now - started_ < quietStart || now - drawnAt_ < redrawStep) return;
  std::string text = line(now);
  std::size_t width = text.size();
  // Blanks cover what a longer line before left.
  if (text.size() < drawnWidth_) text.append(drawnWidth_ - text.size(), ' ');
  terminal_.write("\r" + text);
  terminal_.flush();
  drawnAt_ = now;
  // The widest line so far is kept, not the latest, so that the destructor blanks everything
  // drawn.
  drawnWidth_ = width > drawnWidth_ ? width : drawnWidth_;
}

std::string ProgressWatcher::line(std::int64_t now) const {
  // The rate is the average since the start, not since the last drawing.
  double seconds = static_cast<double>(now - started_) / nanosPerSecond;
  auto rate = static_cast<std::uint64_t>(static_cast<double>(bytes_) / seconds);
  return platform::fill(progressLine, {std::to_string(done_), std::to_string(seen_),
                                       shown_bytes(bytes_), shown_bytes(rate)});
}

}  // namespace cli
