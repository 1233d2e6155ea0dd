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
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {

namespace {

constexpr const char* sanitizerVariables[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

std::map<std::string, std::string> base_environment(const Tree& tree, const std::string& letters) {
  std::map<std::string, std::string> env{{"PATH", "/usr/bin:/bin"},
                                         {"COMSPEC", VORNIKAT_INTERPRETER}};
  for (char letter : letters) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    env[std::string("VORNIKAT_DRIVE_") + upper] = tree.drive(letter);
  }
  for (const char* name : sanitizerVariables) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  return env;
}

// libfaketime is preloaded ahead of the sanitizer runtime; tell ASan that is fine.
void allow_preload(std::map<std::string, std::string>& env) {
  std::string& options = env["ASAN_OPTIONS"];
  options += options.empty() ? "verify_asan_link_order=0" : ":verify_asan_link_order=0";
}

std::vector<std::string> environment_lines(const std::map<std::string, std::string>& env) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : env) lines.push_back(name + "=" + value);
  return lines;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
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

int wait_status(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Reads both pipes until both close or the deadline passes; returns false on timeout.
bool drain(int outFd, int errFd, RunResult& result, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openCount = 2;
  while (openCount > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    if (ready < 0) return true;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
  return true;
}

bool spawn(pid_t& pid, const std::string& program, std::vector<std::string> argv,
           std::vector<std::string> envp, const std::string& cwd, Pipe& out, Pipe& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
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

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string faketime_path() {
  for (const char* candidate : {"/usr/bin/faketime", "/bin/faketime", "/usr/local/bin/faketime"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return "";
}

Tree::Tree(const std::string& driveLetters) : driveLetters_(driveLetters) {
  std::string pattern = (fs::temp_directory_path() / "vornikat-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return;
  }
  root_ = pattern;
  for (char letter : driveLetters_) directory(std::string(1, letter));
}

Tree::~Tree() {
  if (root_.empty()) return;
  std::error_code error;
  // A test may have left a directory without write or search permission.
  for (auto it = fs::recursive_directory_iterator(root_, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  fs::remove_all(root_, error);
}

std::string Tree::path(const std::string& relative) const {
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
  std::ofstream(target, std::ios::binary | std::ios::trunc) << content;
  if (!fs::is_regular_file(target, error)) ADD_FAILURE() << "could not create " << target;
  if (access == Access::ReadOnly) chmod(target.c_str(), 0444);
}

void Tree::directory(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(path(relative), error);
  if (error) ADD_FAILURE() << "could not create directory " << path(relative);
}

void Tree::fifo(const std::string& relative) const {
  if (mkfifo(path(relative).c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << relative;
}

void Tree::symlink(const std::string& relative, const std::string& target) const {
  if (::symlink(target.c_str(), path(relative).c_str()) != 0)
    ADD_FAILURE() << "symlink " << relative;
}

bool Tree::exists(const std::string& relative) const {
  struct stat info {};
  return lstat(path(relative).c_str(), &info) == 0;
}

std::string Tree::read(const std::string& relative) const { return read_all(path(relative)); }

std::vector<std::string> Tree::list(const std::string& relative) const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(path(relative), error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> Tree::snapshot() const {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root_, error), end; !error && it != end;
       it.increment(error)) {
    std::string relative = fs::relative(it->path(), root_, error).string();
    struct stat info {};
    lstat(it->path().c_str(), &info);
    if (S_ISDIR(info.st_mode)) {
      entries[relative] = "<dir>";
    } else if (S_ISREG(info.st_mode)) {
      entries[relative] = read_all(it->path()) + ((info.st_mode & S_IWUSR) ? "" : " (read-only)");
    } else {
      entries[relative] = "<other>";
    }
  }
  return entries;
}

RunResult Tree::run(const RunSpec& spec) const {
  RunResult result;
  std::map<std::string, std::string> env = base_environment(*this, driveLetters_);
  std::vector<std::string> argv{spec.binary};
  if (spec.fakeDate) {
    std::string faketime = faketime_path();
    if (faketime.empty()) ADD_FAILURE() << "faketime is not installed";
    argv = {faketime, fakeDateText, spec.binary};
    allow_preload(env);
  }
  argv.insert(argv.end(), spec.args.begin(), spec.args.end());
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
  Pipe::close_fd(out.write);
  Pipe::close_fd(err.write);
  if (!started) {
    ADD_FAILURE() << "could not start " << argv.front();
  } else {
    result.timedOut = !drain(out.read, err.read, result, spec.timeout);
    if (result.timedOut) kill(-pid, SIGKILL);
    result.status = wait_status(pid);
  }
  Pipe::close_fd(out.read);
  Pipe::close_fd(err.read);
  return result;
}

}  // namespace e2e
