// A folder whose listing fails with a real input/output error: a file system
// served by this test through the kernel's FUSE device (no FUSE library),
// whose root can be opened and looked at but whose every listing and every
// name looked up in it fail with EIO, as a disk's bad directory block does.
// The search and the interpreter must name that reason, never say that
// nothing matched or that a path is not there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fuse.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr const char* reason = "Input/output error";

// The kernel's requests on `fuse` answered until the file system is
// unmounted: its root is a folder that cannot be listed.
class FailingFolderServer {
 public:
  explicit FailingFolderServer(int fuse) : fuse_(fuse) {}

  void serve() {
    std::vector<char> buffer(1 << 20);
    while (true) {
      ssize_t got = read(fuse_, buffer.data(), buffer.size());
      if (got < 0 && (errno == EINTR || errno == ENOENT)) continue;
      if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted
      const auto& in = *reinterpret_cast<const fuse_in_header*>(buffer.data());
      if (!answer(in, buffer.data() + sizeof in)) return;
    }
  }

 private:
  // False once the file system is done with.
  bool answer(const fuse_in_header& in, const char* body) {
    switch (in.opcode) {
      case FUSE_INIT:
        return reply(in, init_reply(*reinterpret_cast<const fuse_init_in*>(body)));
      case FUSE_GETATTR:
        return reply(in, root_attributes());
      case FUSE_OPENDIR:
        return reply(in, open_reply());
      case FUSE_RELEASEDIR:
        return reply(in, 0);
      case FUSE_STATFS:
        return reply(in, statfs_reply());
      case FUSE_LOOKUP:
      case FUSE_READDIR:
      case FUSE_READDIRPLUS:
        return reply(in, -EIO);
      case FUSE_FORGET:
      case FUSE_BATCH_FORGET:
      case FUSE_INTERRUPT:
        return true;  // no answer is expected
      case FUSE_DESTROY:
        reply(in, 0);
        return false;
      default:
        return reply(in, -ENOSYS);
    }
  }

  static fuse_init_out init_reply(const fuse_init_in& asked) {
    fuse_init_out out{};
    out.major = FUSE_KERNEL_VERSION;
    out.minor = asked.minor < FUSE_KERNEL_MINOR_VERSION ? asked.minor : FUSE_KERNEL_MINOR_VERSION;
    out.max_readahead = asked.max_readahead;
    out.max_write = 4096;
    out.time_gran = 1;
    return out;
  }

  static fuse_open_out open_reply() {
    fuse_open_out out{};
    out.fh = 1;
    return out;
  }

  static fuse_statfs_out statfs_reply() {
    fuse_statfs_out out{};
    out.st.bsize = out.st.frsize = 4096;
    out.st.namelen = 255;
    return out;
  }

  static fuse_attr_out root_attributes() {
    fuse_attr_out out{};
    out.attr.ino = FUSE_ROOT_ID;
    out.attr.mode = S_IFDIR | 0755;
    out.attr.nlink = 2;
    out.attr.uid = getuid();
    out.attr.gid = getgid();
    out.attr.blksize = 4096;
    return out;
  }

  template <typename Payload>
  bool reply(const fuse_in_header& in, const Payload& payload) {
    fuse_out_header out{.len = sizeof out + sizeof payload, .error = 0, .unique = in.unique};
    std::string message(reinterpret_cast<const char*>(&out), sizeof out);
    message.append(reinterpret_cast<const char*>(&payload), sizeof payload);
    return send(message);
  }
  // An error, or an empty success.
  bool reply(const fuse_in_header& in, int error) {
    fuse_out_header out{.len = sizeof out, .error = error, .unique = in.unique};
    return send(std::string(reinterpret_cast<const char*>(&out), sizeof out));
  }
  bool send(const std::string& message) {
    // An answer to a request the kernel gave up on is refused; serving goes on.
    return write(fuse_, message.data(), message.size()) >= 0 || errno == ENOENT;
  }

  int fuse_;
};

// The failing file system mounted on an empty folder for the test's span,
// served by a child process; nothing, with `why` set, where this machine
// does not let the test mount it.
class FailingFolder {
 public:
  explicit FailingFolder(std::string folder) : folder_(std::move(folder)) {
    int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
      why_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
      return;
    }
    std::string options = "fd=" + std::to_string(fuse) +
                          ",rootmode=40000,user_id=" + std::to_string(getuid()) +
                          ",group_id=" + std::to_string(getgid());
    if (mount("vornikat-eio", folder_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
      why_ = std::string("a FUSE file system cannot be mounted here: ") + std::strerror(errno);
      close(fuse);
      return;
    }
    mounted_ = true;
    server_ = fork();
    if (server_ == 0) {
      FailingFolderServer(fuse).serve();
      _exit(0);
    }
    close(fuse);
  }
  ~FailingFolder() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    if (server_ > 0) {
      kill(server_, SIGKILL);
      waitpid(server_, nullptr, 0);
    }
  }
  FailingFolder(const FailingFolder&) = delete;
  FailingFolder& operator=(const FailingFolder&) = delete;

  bool ready() const { return mounted_ && server_ > 0; }
  const std::string& why_not() const { return why_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  pid_t server_ = -1;
  std::string why_;
};

#define REQUIRE_FAILING_FOLDER(folder)                      \
  VORNIKAT_REQUIRE_POSIX_HOST("mounts a FUSE file system"); \
  FailingFolder failing(folder);                            \
  if (!failing.ready()) GTEST_SKIP() << failing.why_not()

TEST(UnreadableFolder, TheSearchNamesTheHostsReasonInsteadOfNoMatch) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {"a wildcard spec",
       {"SUB\\*.DAT", "-s", "-v"},
       std::string("W020:- 'SUB\\*.DAT' cannot be searched: ") + reason + "\n"},
      {"one name, copied to another drive",
       {"SUB\\A.DAT", "-s", "-c", "-v", "-p:D:\\OUT"},
       std::string("W020:- 'SUB\\A.DAT' cannot be searched: ") + reason + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.directory("c/SUB");
    tree.directory("d/OUT");
    REQUIRE_FAILING_FOLDER(tree.path("c/SUB"));
    RunResult r = tree.run({.args = c.args});
    EXPECT_EQ(r.out.find("W020:- "), 0u) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    for (const char* misleading : {"No files matching", "W005", "Path not found", "File not found"})
      EXPECT_EQ(r.out.find(misleading), std::string::npos) << r.out;
    EXPECT_TRUE(tree.list("d/OUT").empty());
  }
}

TEST(UnreadableFolder, TheInterpreterNamesTheHostsReason) {
  Tree tree;
  tree.directory("c/SUB");
  tree.directory("d/OUT");
  REQUIRE_FAILING_FOLDER(tree.path("c/SUB"));
  RunResult r =
      tree.run({.args = {"/c", "COPY SUB\\A.DAT D:\\OUT\\A.DAT"}, .binary = VORNIKAT_INTERPRETER});
  EXPECT_EQ(r.out, std::string("Folder cannot be read - SUB\\A.DAT (") + reason +
                       ")\n        0 File(s) copied\n");
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(tree.list("d/OUT").empty());
}

}  // namespace
}  // namespace e2e
