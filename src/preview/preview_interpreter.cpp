#include "preview/preview_interpreter.h"

#include <algorithm>

#include "interpreter/interpreter.h"

namespace preview {

namespace {

// What cmd.exe would be handed: names in double quotes, which the DOS
// interpreter's reading does not know. Names that reach it hold no quotes.
std::vector<std::string> without_quotes(std::vector<std::string> args) {
  for (auto& arg : args) arg.erase(std::remove(arg.begin(), arg.end(), '"'), arg.end());
  return args;
}

}  // namespace

int run_unseen_interpreter(platform::DosServices& dos, platform::Output&,
                           const std::vector<std::string>& args) {
  platform::StringOutput unseen;
  bool quoted = dos.copy_quoting() == platform::CopyQuoting::Quoted;
  return interpreter::run(dos, unseen, quoted ? without_quotes(args) : args);
}

}  // namespace preview
