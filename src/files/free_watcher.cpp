#include "files/free_watcher.h"

#include "naming/destination_limit.h"
#include "platform/dos/dos_names.h"

namespace files {

namespace {

constexpr std::string_view noNumbersLeft =
    "E007:- Ran out of sequence numbers at 999.  Nothing done with %s\n";
constexpr std::string_view noLettersLeft =
    "E008:- Ran out of sequence letters at ZZ.  Nothing done with %s\n";
constexpr std::string_view outsideNames =
    "E018:- %s is no DOS 8.3 name: its sequence has no room there.  Nothing done with %s\n";

constexpr int noLetter = -1;  // sequence_letters gives no text for it

bool holds(const naming::NamingPlan& plan, char letter) {
  return plan.program.lettersUsed.find(letter) != std::string::npos;
}

std::string last_component(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

bool template_has_free_values(const settings::RunOptions& options, const naming::NamingPlan& plan) {
  return naming::choose_name_mode(options) == naming::NameMode::Template &&
         (holds(plan, 's') || holds(plan, 'l'));
}

void FreeWatcher::finished(const Transfer& transfer, TransferEnd end) {
  lastEnd_ = end;
  ChainedWatcher::finished(transfer, end);
}

// A transfer that made nothing while its source stayed and its name is now
// held lost that name to another writer: the next value is tried.
bool FreeWatcher::lost_to_another(FileJob& job, const std::string& sourcePath,
                                  const std::string& name) {
  return lastEnd_ == TransferEnd::NotMade && takenNow_(name) &&
         !platform::absent(job.dos, sourcePath);
}

bool FreeWatcher::takes_over(FileJob& job, const SourceFile& file, const std::string& sourcePath) {
  if (ChainedWatcher::takes_over(job, file, sourcePath)) return true;
  while (std::optional<std::string> name = free_name(job, file, sourcePath)) {
    // What the attempt prints is held until it is known not to have lost its name.
    platform::StringOutput attemptOut;
    FileJob attempt{job.options, job.namer, job.dos, attemptOut, this};
    transfer(attempt, sourcePath, *name, file.sameDrive);
    if (!lost_to_another(job, sourcePath, *name)) {
      job.out.write(attemptOut.text());
      break;
    }
  }
  return true;
}

// The first composed name from the counter on that no entry holds, the
// counter left past the values it took; nothing after its message.
std::optional<std::string> FreeWatcher::free_name(FileJob& job, const SourceFile& file,
                                                  const std::string& sourcePath) {
  naming::Namer& namer = job.namer;
  int& counter = namer.sequence.sequenceCounter;
  bool numbers = holds(namer.plan, 's');
  int last =
      numbers && !holds(namer.plan, 'l') ? naming::lastSequenceNumber : naming::lastLetterIndex;
  int first = !numbers && counter == 0 ? noLetter : counter;
  for (int n = first; n <= last; ++n) {
    counter = n;
    std::string name = naming::apply_template(namer, file.baseName, file.extension);
    if (counter - 1 > last) break;
    if (!naming::detail::fits_or_refuse(namer, name, sourcePath)) return std::nullopt;
    if (!platform::visible_dos_name(last_component(name))) {
      job.out.write(platform::fill(outsideNames, {name, sourcePath}));
      return std::nullopt;
    }
    if (!platform::taken(job.dos, name)) return name;
  }
  job.out.write(platform::fill(
      numbers && last == naming::lastSequenceNumber ? noNumbersLeft : noLettersLeft, {sourcePath}));
  return std::nullopt;
}

}  // namespace files
