#pragma once

#include <string>
#include <string_view>

#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/int21/path_rules.h"

namespace platform {

// The DOS services on real DOS: each one an INT 21h call, after the program's
// own name and path rules. A search keeps DOS's find state in its record's
// transfer area. Between two files (at each find first and find next) a
// Ctrl-Break or an allocation that had to use the memory reserve ends the run
// with one line and its status; nothing is then in hand.
class Int21Dos : public DosServices {
 public:
  // `environmentBlock` is the program's environment: NAME=value strings, each
  // ending in a zero byte.
  Int21Dos(Output& out, std::string environmentBlock);

  int start(std::string& problem) override;
  int find_first(std::string_view pattern, SearchRecord& record) override;
  int find_next(SearchRecord& record) override;
  int exists(std::string_view path) override;
  int rename(std::string_view from, std::string_view to) override;
  int remove(std::string_view path) override;
  // DOS keeps no identity of a file a second user could swap in: a plain remove.
  int remove_if_still(std::string_view path, const FileFacts&) override { return remove(path); }
  int current_drive() override;
  DosDate local_date() override;
  std::optional<std::string> environment(std::string_view name) override;
  // COMSPEC, else COMMAND.COM in the working directory, else along PATH.
  int run_interpreter(std::string_view commandText) override;
  int flush_to_storage(std::string_view path) override;
  // Whether it is a file, its size and its drive. Not its time: the COPY of
  // some interpreters (DOSBox's) gives the copy the time it was made.
  int file_facts(std::string_view path, FileFacts& facts) override;
  // The program copies through the interpreter; DOS has no copy service.
  CopyResult copy_file(std::string_view from, std::string_view to) override;
  // DOS shows no other names than its own 8.3 ones: nothing is ever cut onto another.
  std::optional<std::string> uncut_host_component(std::string_view path) override;
  bool climbs_above_root(std::string_view path) override;
  CopyQuoting copy_quoting() override;

 private:
  // The path as DOS takes it (zero-terminated) when it passes the rules.
  bool admit(std::string_view path, int21::PathUse use, std::string& text);
  // Gives `status` unchanged, reporting a critical error DOS met on the way.
  int after_call(int status);
  bool is_file(const std::string& path);
  std::optional<std::string> find_interpreter();
  int read_found(SearchRecord& record, int status);
  void stop_if_asked();

  Output& out_;
  std::string environment_;
};

}  // namespace platform
