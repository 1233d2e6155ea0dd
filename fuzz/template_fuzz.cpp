// Name templates: any -f values compile to at most ten operations with each
// named letter at most once; applying them keeps the destination path in
// front and moves the counter once per S and L; and whatever name is composed,
// the DOS layer stores the file under a valid 8.3 name, never outside the
// drive roots, and loses no file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "naming/naming.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_path.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"
#include "settings/run_options.h"

namespace {

// Marks the source file by its content, so the checks can find it again under whatever name and
// directory it ends up in. The other files in the tree are given different contents.
constexpr std::string_view sourceContent = "the source file";

// `values` is the printable form of all the -f values and serves only the failure messages.
void check_program(const naming::TemplateProgram& program, const std::string& values) {
  if (program.ops.size() > naming::maxTemplateOps)
    fuzz::broken("a template has at most ten operations", values);
  std::string seen;
  for (const naming::TemplateOp& op : program.ops) {
    if (std::string_view(".[defjlmsy").find(op.letter) == std::string_view::npos)
      fuzz::broken("every operation is one of the named ones", values);
    // A '[' operation may occur more than once and is left out of `seen`, so it counts towards the
    // limit of ten but not towards the uniqueness test or lettersUsed.
    if (op.letter == '[') continue;
    if (seen.find(op.letter) != std::string::npos)
      fuzz::broken("a named operation stands at most once", values);
    seen.push_back(op.letter);
  }
  // `seen` is built in the order of the operations, so lettersUsed has to agree in order as well
  // as in content.
  if (seen != program.lettersUsed) fuzz::broken("lettersUsed lists the named operations", values);
}

// Adds one for each 's' or 'l' operation. In a program that passes check_program neither letter
// repeats, so the result is 0, 1 or 2.
int counting_ops(const naming::TemplateProgram& program) {
  int count = 0;
  for (const naming::TemplateOp& op : program.ops) count += op.letter == 's' || op.letter == 'l';
  return count;
}

std::string destination_path(std::uint8_t choice, const std::string& typed) {
  static const char* const paths[] = {"", "C:\\OUT\\", "D:\\OUT\\", "..\\", "\\", "D:"};
  // Remainders 0 to 5 pick a fixed path, 6 and 7 the typed one. The top bit, which also switches
  // the trace on, has no influence here: 0x86 is 134, and 134 % 8 is 6, the same as for 0x06.
  std::string path = choice % 8 < 6 ? paths[choice % 8] : typed;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

// Takes a snapshot of the tree below `dir`, keyed by full host path. Directories are entered under
// a fixed marker, so new or vanished ones show up in the comparison too.
void walk(platform::FakeHost& host, const std::string& dir,
          std::map<std::string, std::string>& files) {
  for (const std::string& name : host.names_in(dir)) {
    std::string path = platform::host_join(dir, name);
    platform::HostStat st;
    platform::HostDir parent = host.open_root(dir);
    host.stat(parent, name, st);
    host.close_directory(parent);
    if (st.kind == platform::EntryKind::Directory) walk(host, path, files);
    files[path] = st.kind == platform::EntryKind::File ? host.content(path) : "<dir>";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 1024) return 0;
  // The first byte is read as signed, so the counter also starts below zero: 0xFF gives -16, 0x7F
  // gives 2032, and the range is -2048 to 2032.
  int start = static_cast<std::int8_t>(data[0]) * 16;
  std::uint8_t pathChoice = data[1];
  auto parts = fuzz::fields(data + 2, size - 2, 5);
  // Short input may yield fewer fields; the missing ones become empty strings, so the fixed
  // indexes below stay in range.
  parts.resize(5);
  // Three -f values, the found file's name, a typed destination path.
  auto sourceName = platform::dos_name_of(parts[3]).value_or("FRED.DAT");
  auto dot = sourceName.find('.');
  std::string baseName = sourceName.substr(0, dot);
  // The extension keeps its dot: "FRED.DAT" splits into "FRED" and ".DAT", while a name without a
  // dot has an empty extension.
  std::string extension = dot == std::string::npos ? "" : sourceName.substr(dot);

  platform::FakeHost host;
  host.map_drive('C', "/c");
  host.map_drive('D', "/d");
  host.add_file("/c/src/" + sourceName, std::string(sourceContent));
  host.add_directory("/c/out");
  host.add_directory("/d/out");
  host.add_file("/c/out/TAKEN.DAT", "taken");
  // This file lies beside both mapped drives, so the tree has something outside the drive roots
  // that must stay as it was.
  host.add_file("/outside/KEEP.DAT", "outside");
  host.set_working_directory("/c/src");
  platform::StringOutput out;
  platform::HostDos dos(host, out);
  std::string problem;
  if (dos.start(problem) != 0) fuzz::broken("the layer starts", problem);

  settings::RunOptions options;
  options.templateMode = true;
  options.debugTrace = (pathChoice & 0x80) != 0;
  options.destinationPath = destination_path(pathChoice, parts[4]);
  naming::NamingPlan plan;
  // The date has to be in the plan before the loop below, because compile_template is given it
  // while compiling.
  plan.date = naming::DateFields{"89", "12", "25", "358"};
  std::string values;
  for (int i = 0; i < 3; ++i) {
    // All three values go into the same program, so the limits in check_program apply to them
    // together and not to each value.
    naming::compile_template(parts[i], plan.date, plan.program);
    values += "[" + fuzz::shown(parts[i]) + "]";
  }
  check_program(plan.program, values);

  naming::SequenceState sequence;
  sequence.sequenceCounter = start;
  naming::Namer namer{options, plan, naming::NameMode::Template, sequence, dos, out};
  std::string destination = naming::apply_template(namer, baseName, extension);
  std::string what = values + " on " + sourceName + " -> " + fuzz::shown(destination);
  // compare returns nonzero for a destination shorter than the path as well, so a cut path is
  // caught along with a changed one.
  if (destination.compare(0, options.destinationPath.size(), options.destinationPath) != 0)
    fuzz::broken("the destination starts with the destination path", what);
  if (sequence.sequenceCounter != start + counting_ops(plan.program))
    fuzz::broken("the counter moves once for each S and L", what);
  if (!options.debugTrace && !out.text().empty())
    fuzz::broken("a template prints nothing without the trace", what);

  // Hand the composed name to the file system as the transfer does.
  std::map<std::string, std::string> before, after;
  // Taken before the transfer, so that any difference from the second snapshot comes from the
  // rename or the copy.
  walk(host, "/", before);
  std::string source = "C:\\SRC\\" + sourceName;
  // The copy is tried only when the rename fails. Its own result is ignored, since both may
  // rightly refuse a composed name; the checks below judge only what is left in the tree.
  if (dos.rename(source, destination) != 0) dos.copy_file(source, destination);
  walk(host, "/", after);

  int copies = 0;
  for (const auto& [path, content] : after) {
    if (content == sourceContent) ++copies;
    if (before.count(path)) {
      if (before.at(path) != content)
        fuzz::broken("an existing file is never overwritten", what + ": " + path);
      // Paths that were there before are done once their content is compared; the location and
      // name rules below are for new entries only.
      continue;
    }
    if (path.rfind("/c/", 0) != 0 && path.rfind("/d/", 0) != 0)
      fuzz::broken("nothing lands outside the drive roots", what + ": " + fuzz::shown(path));
    if (!fuzz::is_stored_dos_name(path.substr(path.rfind('/') + 1)))
      fuzz::broken("a composed name is stored as a valid 8.3 name",
                   what + ": " + fuzz::shown(path));
  }
  // A rename, or two refusals, leaves one copy, and a successful copy leaves two. Zero means the
  // source was lost.
  if (copies < 1 || copies > 2) fuzz::broken("the file is neither lost nor copied twice", what);
  for (const auto& [path, content] : before) {
    // The source is exempt because a rename takes it from its old path; the count of copies above
    // covers it instead.
    if (content != sourceContent && after.count(path) == 0)
      fuzz::broken("no other file disappears", what + ": " + path);
  }
  return 0;
}
