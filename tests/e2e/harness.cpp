/*
 * Builds a throwaway directory tree, runs a program in it and collects what it printed and how it
 * ended. A Tree owns the root folder from constructor to destructor, and its file helpers,
 * listings and runs resolve names through path(). A run builds an environment and an argument
 * list, spawns the child with its output on two pipes, drains them against a deadline, then reaps
 * the child. wine_target() decides once per process between a fresh temporary root and the fixed
 * Wine drive folders, and the setup, cleanup, listing and run code all branch on that answer.
 */
#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {

namespace {

// Child environments start from nothing, so sanitizer settings reach the child only because these
// names are copied over explicitly.
constexpr const char* sanitizerVariables[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

// The built interpreter, which the program carries out in-process; a test run
// with VORNIKAT_E2E_INTERPRETER naming another build of it (the same code,
// other bytes) sees the interpreter run as a process instead.
std::string interpreter_under_test() {
  // A variable that is set but empty counts as unset, so the built interpreter is used then too.
  const char* other = std::getenv("VORNIKAT_E2E_INTERPRETER");
  return other && *other ? other : VORNIKAT_INTERPRETER;
}

std::map<std::string, std::string> base_environment(const Tree& tree, const std::string& letters) {
  std::map<std::string, std::string> env{{"PATH", "/usr/bin:/bin"},
                                         {"COMSPEC", interpreter_under_test()}};
  // Each drive letter becomes one variable: letter 'c' gives VORNIKAT_DRIVE_C with the value
  // "<root>/c". The name takes the upper-case letter while drive() lower-cases the folder.
  for (char letter : letters) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    env[std::string("VORNIKAT_DRIVE_") + upper] = tree.drive(letter);
  }
  for (const char* name : sanitizerVariables) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  return env;
}

// Under Wine: Wine's own variables of the test process; no drive variables
// and no COMSPEC, which Wine sets from its own settings.
std::map<std::string, std::string> wine_environment() {
  std::map<std::string, std::string> env{{"PATH", "/usr/bin:/bin"}};
  // Variables missing from the test process are left out rather than passed on empty.
  for (const char* name : {"HOME", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "WINESERVER",
                           "WINELOADER", "WINEARCH"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  return env;
}

// libfaketime is preloaded ahead of the sanitizer runtime; tell ASan that is fine.
void allow_preload(std::map<std::string, std::string>& env) {
  // Indexing creates an empty entry when none exists, which is why the separator depends on
  // emptiness: "a=1" becomes "a=1:verify_asan_link_order=0", and an absent value becomes the
  // option alone.
  std::string& options = env["ASAN_OPTIONS"];
  options += options.empty() ? "verify_asan_link_order=0" : ":verify_asan_link_order=0";
}

std::vector<std::string> environment_lines(const std::map<std::string, std::string>& env) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : env) lines.push_back(name + "=" + value);
  return lines;
}

// The result borrows the strings' own buffers, so `texts` must outlive it and stay unmodified. The
// closing null pointer marks the end of the array, as posix_spawn requires for both arguments and
// environment.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// A descriptor of -1 means not open. close_fd() resets to that value, so run() can close each end
// on every path, including after a failed open().
struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the started program; it keeps only the
    // duplicates made at 1 and 2.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  static void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Blocks until the child ends, retrying when a signal interrupts the wait. An exit code is
// returned as it is, and a death by signal as 128 plus its number, so SIGKILL (9) gives 137.
int wait_status(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Reads both pipes until both close or the deadline passes, or `killWhen`
// holds; returns false on timeout or when it held.
bool drain(int outFd, int errFd, RunResult& result, std::chrono::milliseconds timeout,
           const std::function<bool()>& killWhen) {
  constexpr int askEvery = 2;  // milliseconds
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Both pipes are watched together: reading one to its end first could block a child that has
  // filled the other.
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  // Output goes straight into the result as it arrives, so whatever was printed before a timeout
  // or a kill is kept.
  std::string* sinks[2] = {&result.out, &result.err};
  int openCount = 2;
  while (openCount > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (killWhen && killWhen()) return false;
    int wait = static_cast<int>(left.count());
    // Without killWhen, poll sleeps for all the time left. With it, the sleep is cut to 2 ms, so
    // with 30000 ms left the condition is still asked again after 2 ms of silence.
    int ready = poll(fds, 2, killWhen ? std::min(wait, askEvery) : wait);
    if (ready < 0 && errno == EINTR) continue;
    // An empty poll here may only mean that the short sleep is over; the top of the loop checks
    // the deadline and the condition again.
    if (ready == 0 && killWhen) continue;
    if (ready == 0) return false;
    if (ready < 0) return true;
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN, because a closed writer may be reported as a hang-up
      // alone; the read then returns 0 and ends that pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // poll ignores entries with a negative descriptor, so a finished pipe no longer wakes the
        // loop. The descriptor itself stays open for run() to close.
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
  return true;
}

// Takes both lists by value because posix_spawn wants pointers to mutable text, which must stay
// alive until the call returns. `program` is used as a path, with no search along PATH.
bool spawn(pid_t& pid, const std::string& program, std::vector<std::string> argv,
           std::vector<std::string> envp, const std::string& cwd, Pipe& out, Pipe& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  // The folder changes in the child only, so the working directory of the test process is
  // untouched.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child the leader of a new process group whose id is its pid. run() relies on
  // this to kill the child with its descendants without hitting the test process.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<char*> envPointers = pointers(envp);
  int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argvPointers.data(),
                           envPointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0;
}

// The Windows program under Wine, when VORNIKAT_E2E_TARGET=wine asks for it.
struct WineTarget {
  std::string wine;    // the wine program
  std::string exe;     // the Windows program
  std::string drives;  // the folder of the mapped drive folders
};

// Unset and empty look the same to callers: both give an empty string.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Looks along the test process's own PATH, skipping empty entries, and falls back to /usr/bin
// without checking that the program is there. A full path is needed because spawn() does no
// search.
std::string program_on_path(const std::string& name) {
  std::stringstream path(variable("PATH"));
  for (std::string dir; std::getline(path, dir, ':');) {
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  }
  return "/usr/bin/" + name;
}

const WineTarget* wine_target() {
  // Evaluated on the first call and kept for the life of the process, so later changes to these
  // variables have no effect and the returned pointer stays valid.
  static const std::optional<WineTarget> target = []() -> std::optional<WineTarget> {
    if (variable("VORNIKAT_E2E_TARGET") != "wine") return std::nullopt;
    return WineTarget{program_on_path("wine"), variable("VORNIKAT_E2E_EXE"),
                      variable("VORNIKAT_E2E_DRIVES")};
  }();
  return target ? &*target : nullptr;
}

// How much longer a run may take under Wine: each COPY starts cmd.exe, and a
// loaded machine starts Wine's processes many times more slowly.
constexpr int wineSlowdown = 5;

// Wine's own folders on drive C:, which the tests neither see nor remove.
constexpr const char* wineOwnFolders[] = {"Program Files", "Program Files (x86)", "ProgramData",
                                          "users", "windows"};

bool is_wine_own_folder(const std::string& name) {
  return std::find(std::begin(wineOwnFolders), std::end(wineOwnFolders), name) !=
         std::end(wineOwnFolders);
}

// A drive folder of the fixed root: a directory named by one lower-case letter.
bool is_drive_folder(const fs::path& path) {
  std::string name = path.filename().string();
  std::error_code error;
  // The link itself is examined, not its target, so a symlink named "d" that points to a directory
  // does not count as a drive folder.
  return name.size() == 1 && std::islower(static_cast<unsigned char>(name[0])) &&
         fs::is_directory(fs::symlink_status(path, error));
}

// Removes an entry with everything in it, even directories left without
// write or search permission.
void remove_entry(const fs::path& path) {
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(path, error))) {
    // The top directory must be opened up first, or the walk below could not enter it.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      // Each directory is visited before the walk descends into it, so the permissions arrive in
      // time. Symlinks are skipped because changing permissions follows them and would alter the
      // target.
      if (it->is_directory(error) && !it->is_symlink(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
      }
    }
  }
  fs::remove_all(path, error);
}

// The Windows program writes each line with CR LF; read back as "\n" alone.
std::string without_carriage_returns(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a carriage return directly before a newline is dropped: "a\rb\r\n" becomes "a\rb\n".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

// Looks only at newlines, so empty text and an unterminated last line pass.
bool every_line_ends_in_crlf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

// The DOS interpreter's lines of a COPY, in the program's expected output.
bool is_copied_line(const std::string& line) {
  // For "        1 File(s) copied", `digits` is 8 and `end` is 9, leaving " File(s) copied" to
  // compare. A line with no leading space, or with no number after the spaces, is refused.
  std::size_t digits = line.find_first_not_of(' ');
  if (digits == 0 || digits == std::string::npos) return false;
  std::size_t end = line.find_first_not_of("0123456789", digits);
  return end != digits && end != std::string::npos && line.substr(end) == " File(s) copied";
}

bool is_path_not_found_line(const std::string& line) {
  return line.rfind("Path not found - ", 0) == 0;
}

// Each piece keeps its newline, so joining the pieces gives back the exact text;
// with_host_copy_output() depends on that.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends at the last character: in "a\nb" the second piece has
    // start 2 and end 2, giving "b", and start then becomes 3, which ends the loop.
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

std::string without_newline(const std::string& line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

// A file that cannot be opened reads as empty text, so use Tree::exists() to tell a missing file
// from an empty one.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool windows_target() { return wine_target() != nullptr; }

std::string with_host_copy_output(const std::string& dosOutput) {
  if (!windows_target()) return dosOutput;
  std::string result;
  // "Path not found - X" followed by "        0 File(s) copied" loses both lines here, while
  // host_copy_errors() turns the first into "Path not found.\n\n".
  for (const std::string& line : lines_of(dosOutput)) {
    std::string bare = without_newline(line);
    if (!is_copied_line(bare) && !is_path_not_found_line(bare)) result += line;
  }
  return result;
}

std::string host_copy_errors(const std::string& dosOutput) {
  if (!windows_target()) return "";
  std::string result;
  for (const std::string& line : lines_of(dosOutput)) {
    if (is_path_not_found_line(without_newline(line))) result += "Path not found.\n\n";
  }
  return result;
}

std::string faketime_path() {
  for (const char* candidate : {"/usr/bin/faketime", "/bin/faketime", "/usr/local/bin/faketime"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return "";
}

Tree::Tree(const std::string& driveLetters) : driveLetters_(driveLetters) {
  if (const WineTarget* wine = wine_target()) {
    if (wine->drives.empty() || wine->exe.empty()) {
      ADD_FAILURE() << "VORNIKAT_E2E_TARGET=wine needs VORNIKAT_E2E_EXE and VORNIKAT_E2E_DRIVES";
      return;
    }
    // The root must be set before drive() is called, since drive() builds its path from it.
    root_ = wine->drives;
    for (char letter : driveLetters_) {
      std::error_code error;
      if (!fs::is_directory(drive(letter), error))
        ADD_FAILURE() << "drive " << letter << " is not mapped under Wine: no " << drive(letter);
    }
    // Clears leftovers before the test starts, since this root outlives each tree.
    clear_fixed_root();
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "vornikat-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards. On failure
  // root_ stays empty, which tells the destructor to remove nothing.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return;
  }
  root_ = pattern;
  for (char letter : driveLetters_) directory(std::string(1, letter));
}

Tree::~Tree() {
  if (root_.empty()) return;
  if (windows_target()) {
    clear_fixed_root();
    return;
  }
  std::error_code error;
  // A test may have left a directory without write or search permission.
  for (auto it = fs::recursive_directory_iterator(root_, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Links are left alone, because the permission change would reach through them to targets
    // outside the tree.
    if (it->is_directory(error) && !it->is_symlink(error)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  fs::remove_all(root_, error);
}

// Keeps the drive folders themselves, since Wine maps them, and empties them whatever letters this
// tree uses. Other entries directly under the root are removed whole.
void Tree::clear_fixed_root() const {
  std::error_code error;
  for (fs::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
    if (!is_drive_folder(it->path())) {
      remove_entry(it->path());
      continue;
    }
    bool driveC = it->path().filename() == "c";
    // A separate error code lets the outer walk go on to the next drive when listing one of them
    // fails.
    std::error_code inner;
    for (fs::directory_iterator child(it->path(), inner); !inner && child != end;
         child.increment(inner)) {
      if (!(driveC && is_wine_own_folder(child->path().filename().string())))
        remove_entry(child->path());
    }
  }
}

// Under Wine: the mapped drive folders of other letters than the tree's, and
// Wine's own folders on drive C:.
bool Tree::hidden_from_view(const std::string& relative) const {
  if (!windows_target() || relative.empty() || relative.front() == '/') return false;
  std::string first = relative.substr(0, relative.find('/'));
  // In a tree of letters "c", the path "d/x" is hidden because "d" is a drive folder that the tree
  // did not ask for.
  if (first.size() == 1 && driveLetters_.find(first[0]) == std::string::npos &&
      is_drive_folder(root_ + "/" + first))
    return true;
  // "c" alone stays visible. For "c/windows/system32" the text after "c/" is cut at the next
  // slash, and "windows" is found among Wine's folders.
  if (first != "c" || relative.size() < 3) return false;
  std::string rest = relative.substr(2);
  return is_wine_own_folder(rest.substr(0, rest.find('/')));
}

std::string Tree::path(const std::string& relative) const {
  // Absolute paths pass through unchanged, which is how RunSpec::cwd can name a folder outside the
  // tree.
  if (!relative.empty() && relative.front() == '/') return relative;
  return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string Tree::drive(char letter) const {
  return path(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))));
}

void Tree::file(const std::string& relative, const std::string& content, Access access) const {
  std::string target = path(relative);
  std::error_code error;
  fs::create_directories(fs::path(target).parent_path(), error);
  // The temporary stream is closed at the end of this statement, so the content is written out
  // before the check and the mode change below.
  std::ofstream(target, std::ios::binary | std::ios::trunc) << content;
  if (!fs::is_regular_file(target, error)) ADD_FAILURE() << "could not create " << target;
  // Comes last because an ordinary user could not open a read-only file for writing.
  if (access == Access::ReadOnly) chmod(target.c_str(), 0444);
}

void Tree::directory(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(path(relative), error);
  if (error) ADD_FAILURE() << "could not create directory " << path(relative);
}

// Unlike file(), this does not create parent folders, so they must exist already; the same holds
// for symlink().
void Tree::fifo(const std::string& relative) const {
  if (mkfifo(path(relative).c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << relative;
}

// The target text is stored as given and need not exist. A relative target is resolved from the
// folder holding the link, not from the tree's root.
void Tree::symlink(const std::string& relative, const std::string& target) const {
  if (::symlink(target.c_str(), path(relative).c_str()) != 0)
    ADD_FAILURE() << "symlink " << relative;
}

bool Tree::exists(const std::string& relative) const {
  // Uses lstat, so a dangling link counts as existing.
  struct stat info {};
  return lstat(path(relative).c_str(), &info) == 0;
}

std::string Tree::read(const std::string& relative) const { return read_all(path(relative)); }

std::vector<std::string> Tree::list(const std::string& relative) const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(path(relative), error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (!hidden_from_view(relative + "/" + name)) names.push_back(name);
  }
  // Directory order is unspecified; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> Tree::snapshot() const {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root_, error), end; !error && it != end;
       it.increment(error)) {
    // Lexically: fs::relative resolves links, and a looping one would end the walk.
    std::string relative = it->path().lexically_relative(root_).string();
    if (hidden_from_view(relative)) {
      // Keeps the walk out of Wine's large system folders.
      it.disable_recursion_pending();
      continue;
    }
    struct stat info {};
    lstat(it->path().c_str(), &info);
    if (S_ISDIR(info.st_mode)) {
      entries[relative] = "<dir>";
    } else if (S_ISREG(info.st_mode)) {
      // Judges by the owner's write bit rather than by trying access, so root gets the same answer
      // as other users. A read-only file holding "x" is recorded as "x (read-only)".
      entries[relative] = read_all(it->path()) + ((info.st_mode & S_IWUSR) ? "" : " (read-only)");
    } else {
      entries[relative] = "<other>";
    }
  }
  return entries;
}

RunResult Tree::run(const RunSpec& spec) const {
  RunResult result;
  const WineTarget* wine = wine_target();
  std::map<std::string, std::string> env =
      wine ? wine_environment() : base_environment(*this, driveLetters_);
  std::vector<std::string> argv{spec.binary};
  if (spec.fakeDate) {
    std::string faketime = faketime_path();
    if (faketime.empty()) ADD_FAILURE() << "faketime is not installed";
    // faketime takes the date and then the command to run, so it becomes the program that is
    // spawned.
    argv = {faketime, spec.fakeDateAt, spec.binary};
    allow_preload(env);
  }
  argv.insert(argv.end(), spec.args.begin(), spec.args.end());
  if (wine) {
    std::vector<std::string> onWine;
    for (const std::string& arg : argv) {
      // The whole list is scanned because the program is not first under faketime: {faketime,
      // date, program, args} becomes {faketime, date, wine, exe, args}.
      if (arg == VORNIKAT_BINARY) {
        onWine.insert(onWine.end(), {wine->wine, wine->exe});
      } else {
        onWine.push_back(arg);
      }
    }
    argv = std::move(onWine);
  }
  // Applied last, so a test's values replace whatever was set above, ASAN_OPTIONS included, and an
  // empty optional removes the variable.
  for (const auto& [name, value] : spec.env) {
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }
  Pipe out, err;
  pid_t pid = -1;
  bool started = out.open() && err.open() &&
                 spawn(pid, argv.front(), argv, environment_lines(env), path(spec.cwd), out, err);
  // The parent's write ends must be closed before draining: while they are open the pipes never
  // report end of file, and each run would last until its timeout.
  Pipe::close_fd(out.write);
  Pipe::close_fd(err.write);
  if (!started) {
    ADD_FAILURE() << "could not start " << argv.front();
  } else {
    // Under Wine the default 30000 ms becomes 150000 ms.
    result.timedOut = !drain(out.read, err.read, result,
                             wine ? spec.timeout * wineSlowdown : spec.timeout, spec.killWhen);
    // The negative pid addresses the whole process group. This must come before the wait, which
    // would otherwise block on a live child, and the unreaped pid cannot have been reused yet.
    if (result.timedOut) kill(-pid, SIGKILL);
    result.status = wait_status(pid);
  }
  Pipe::close_fd(out.read);
  Pipe::close_fd(err.read);
  if (wine) {
    // Checked before the carriage returns are stripped, since nothing would be left to check
    // afterwards.
    EXPECT_TRUE(every_line_ends_in_crlf(result.out))
        << "a line of standard output does not end in CR LF:\n"
        << result.out;
    result.out = without_carriage_returns(result.out);
    result.err = without_carriage_returns(result.err);
  }
  return result;
}

std::optional<RunSpec> unprivileged(const Tree& tree, const std::vector<std::string>& args,
                                    std::string& why) {
  RunSpec spec;
  spec.args = args;
  // An ordinary user is already bound by file modes, so the plain spec is enough and the tree's
  // ownership is left alone.
  if (geteuid() != 0) return spec;
  const char* setpriv = "/usr/bin/setpriv";
  if (access(setpriv, X_OK) != 0) {
    why = "running as root, and setpriv (util-linux) is missing to drop to nobody";
    return std::nullopt;
  }
  // The build may lie where only root can enter (root's own home): the
  // program and its interpreter are staged in the tree, which that user owns.
  const std::string staged = tree.root() + "/staged";
  std::error_code error;
  fs::create_directories(staged, error);
  fs::copy_file(VORNIKAT_BINARY, staged + "/vornikat", fs::copy_options::overwrite_existing, error);
  fs::copy_file(interpreter_under_test(), staged + "/command.com",
                fs::copy_options::overwrite_existing, error);
  if (error) {
    why = "running as root, and the program could not be staged for nobody: " + error.message();
    return std::nullopt;
  }
  // Must match the numbers given to setpriv below, or the program would run as a user who does not
  // own the tree.
  constexpr uid_t nobody = 65534;
  chown(tree.root().c_str(), nobody, nobody);
  // Runs after staging so that the copies change owner too. Only entries present now are covered,
  // so a test should fill its tree before calling this. lchown changes a link itself, not its
  // target.
  for (const auto& entry : fs::recursive_directory_iterator(tree.root()))
    lchown(entry.path().c_str(), nobody, nobody);
  std::vector<std::string> prefix = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                     staged + "/vornikat"};
  RunSpec probe;
  probe.binary = setpriv;
  probe.args = prefix;
  // A trial run without program arguments must print "Usage:" before the spec is handed out, so a
  // failure to switch user or to start the staged copy is reported through `why`.
  if (tree.run(probe).out.find("Usage:") == std::string::npos) {
    why = "running as root, and the built program cannot be run as nobody from here";
    return std::nullopt;
  }
  // The default COMSPEC may name a place that the unprivileged user cannot enter, so it is pointed
  // at the staged copy.
  spec.env["COMSPEC"] = staged + "/command.com";
  spec.binary = setpriv;
  // setpriv's options and the staged program go in front of the test's arguments; callers that
  // change `args` later must keep this prefix first.
  spec.args.insert(spec.args.begin(), prefix.begin(), prefix.end());
  return spec;
}

}  // namespace e2e
