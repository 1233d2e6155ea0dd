// The interpreter's command-tail parser against a plain model of COPY's
// reading: for any tail, an accepted operand never holds a delimiter, a
// switch, a '+', a wildcard, a redirection or a control character, and a tail
// without '/' or '+' is judged exactly as the model splits it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "interpreter/command_tail.h"

using interpreter::CommandTail;
using interpreter::parse_command_tail;
using interpreter::TailProblem;

namespace {

bool is_delimiter(char c) { return std::string_view(" \t,;=").find(c) != std::string_view::npos; }

std::vector<std::string> model_words(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  for (char c : tail) {
    if (is_delimiter(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// An operand COPY may be handed safely: an optional drive letter and colon,
// then printable characters other than the wildcards, quotes, brackets,
// redirections, pipes and further colons.
bool model_operand(std::string_view word) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (word.size() >= 2 && word[1] == ':' && isLetter(word[0])) word.remove_prefix(2);
  for (unsigned char c : word) {
    if (c < 0x20 || c == 0x7f) return false;
    if (std::string_view("*?\"[]<>|:/+").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
    if (is_delimiter(static_cast<char>(c))) return false;
  }
  return true;
}

void check_operand(const std::string& operand, std::string_view tail) {
  if (operand.empty()) fuzz::broken("an accepted operand is never empty", fuzz::shown(tail));
  if (!model_operand(operand))
    fuzz::broken("an accepted operand holds only safe characters",
                 fuzz::shown(tail) + " -> " + fuzz::shown(operand));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view tail(reinterpret_cast<const char*>(data), size);
  CommandTail result = parse_command_tail(tail);

  if (result.problem != TailProblem::None) {
    if (!result.source.empty() || !result.destination.empty())
      fuzz::broken("a refused tail names no operands", fuzz::shown(tail));
  } else {
    check_operand(result.source, tail);
    check_operand(result.destination, tail);
    // What was accepted reads back the same when written out again.
    CommandTail again = parse_command_tail("COPY " + result.source + " " + result.destination);
    if (again.problem != TailProblem::None || again.source != result.source ||
        again.destination != result.destination)
      fuzz::broken("an accepted command reads back unchanged", fuzz::shown(tail));
  }

  // Without switches and joins the tail is only words between delimiters.
  if (tail.find_first_of("/+") != std::string_view::npos) return 0;
  std::vector<std::string> words = model_words(tail);
  bool modelAccepts = words.size() == 3 && upper(words[0]) == "COPY" && model_operand(words[1]) &&
                      model_operand(words[2]);
  if (modelAccepts != (result.problem == TailProblem::None))
    fuzz::broken("the parser accepts exactly what the model accepts", fuzz::shown(tail));
  if (modelAccepts && (result.source != words[1] || result.destination != words[2]))
    fuzz::broken("the parser yields the model's operands", fuzz::shown(tail));
  if (words.empty() && result.problem != TailProblem::Empty)
    fuzz::broken("a tail of delimiters only is empty", fuzz::shown(tail));
  return 0;
}
