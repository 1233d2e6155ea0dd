#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace preview {

// A host that reads the real one and keeps every change in memory instead of
// making it: renames, removals and copies stand as an overlay over the real
// directories, which a DOS view over this host then sees as it would see the
// real ones after a real run. A changed directory gets a new change stamp,
// as a real one does. The command interpreter is not started: each COPY is
// carried out in the overlay by the project's own interpreter, which reads
// and refuses the command as it would in a real run (its output is not
// shown). Directories are opened through the real host, never through a
// link, and each stands in the overlay for the path it was opened at. What the real host could only
// tell by trying (a full disk, a permission it refuses while writing) is taken to succeed. The
// journal's file operations are refused: a preview keeps none.
//
// A removed or renamed entry is hidden by its name (and, for a host that
// ignores case, by its identity under another spelling in the same
// directory), never by its identity alone: another hard link of the file
// stays in view, as it does on the host. A copy keeps the source's owner only
// where the real interpreter could (the process is root or owns the source).
// The overlay watches its own directories: it knows every change it makes,
// so a COPY marks only the directory it changed.
class PreviewHost : public platform::Host {
 public:
  explicit PreviewHost(platform::Host& real) : real_(real), watch_(*this) {}

  platform::HostDir open_root(const std::string& path) override;
  platform::HostDir open_directory(platform::HostDir parent, const std::string& name) override;
  void close_directory(platform::HostDir dir) override;
  int stat_directory(platform::HostDir dir, platform::HostStat& result) override;
  int stat(platform::HostDir dir, const std::string& name, platform::HostStat& result) override;
  int list_entries(platform::HostDir dir, std::vector<platform::HostEntry>& entries) override;
  std::int64_t change_tick() override { return real_.change_tick(); }
  std::int64_t now_stamp() override { return real_.now_stamp(); }
  int rename_no_replace(platform::HostDir fromDir, const std::string& from, platform::HostDir toDir,
                        const std::string& to) override;
  int remove_file(platform::HostDir dir, const std::string& name) override;
  int sync(platform::HostDir dir, const std::string& name) override;
  int sync_directory(platform::HostDir dir) override;
  int sync_file_system(platform::HostDir dir, const std::string& name) override {
    return sync(dir, name);
  }
  int copy_file_no_replace(platform::HostDir fromDir, const std::string& from,
                           platform::HostDir toDir, const std::string& to) override;
  int same_contents(platform::HostDir, const std::string&, platform::HostDir,
                    const std::string&) override {
    return -1;
  }
  int read_file(platform::HostDir, const std::string&, std::string&) override { return -1; }
  std::unique_ptr<platform::AppendFile> open_append(platform::HostDir,
                                                    const std::string&) override {
    return nullptr;
  }
  platform::HostDate local_date() override { return real_.local_date(); }
  std::optional<std::string> environment(const std::string& name) override {
    return real_.environment(name);
  }
  std::string working_directory() override { return real_.working_directory(); }
  std::optional<std::string> drive_root(char letter) override { return real_.drive_root(letter); }
  std::string drive_mapping_problem() override { return real_.drive_mapping_problem(); }
  std::optional<std::uint32_t> user_identity() override { return real_.user_identity(); }
  std::string program_directory() override { return real_.program_directory(); }
  bool is_runnable(const std::string& path) override { return real_.is_runnable(path); }
  std::optional<std::uint64_t> file_fingerprint(const std::string& path) override {
    return real_.file_fingerprint(path);
  }
  int run_program(const std::string& path, const std::vector<std::string>& args) override;
  char path_list_separator() override { return real_.path_list_separator(); }
  bool is_absolute_path(std::string_view path) override { return real_.is_absolute_path(path); }
  std::string_view unmapped_working_directory_message() override {
    return real_.unmapped_working_directory_message();
  }
  platform::CopyQuoting copy_quoting() override { return real_.copy_quoting(); }
  platform::DirectoryWatch* directory_watch() override { return &watch_; }

 private:
  // Reports each change the overlay makes in a directory it was asked to watch.
  class OverlayWatch : public platform::DirectoryWatch {
   public:
    explicit OverlayWatch(PreviewHost& host) : host_(host) {}
    int watch(int openDirectory) override;
    bool take_changes(std::vector<platform::WatchedChange>& changes) override;
    void changed(const std::string& directory, const std::string& name);

   private:
    PreviewHost& host_;
    std::map<std::string, int> watched_;  // by the directory's path
    std::vector<platform::WatchedChange> pending_;
  };
  // A name hidden in a directory under any spelling of it, with the identity
  // of the entry it hid.
  struct HiddenEntry {
    std::string directory;
    std::uint64_t identity = 0;
    std::string foldedName;
    auto operator<=>(const HiddenEntry&) const = default;
  };
  void hide(const std::string& path, const platform::HostStat& real);
  // A file the overlay put at a path: a real one renamed there, or a copy.
  // A symbolic link renamed keeps its text, which leads from where it is now.
  struct Placed {
    platform::HostStat stat;
    std::optional<std::string> linkText;
  };
  // A directory opened through the overlay: its path as the overlay keys
  // changes by, and the real host's handle of it.
  struct Opened {
    std::string path;
    platform::HostDir real = platform::noHostDir;
  };
  const Opened* opened(platform::HostDir dir) const;
  // The path of a name in an opened directory, or empty for no such directory.
  std::string path_in(platform::HostDir dir, const std::string& name) const;
  platform::HostDir add_opened(std::string path, platform::HostDir real);
  // The entry at a path as the overlay shows it, read through the real
  // directory holding it.
  int stat_entry(const Opened& dir, const std::string& name, platform::HostStat& result);
  bool hidden(const std::string& path, const platform::HostStat& real) const;
  // What a link with this text in this directory leads to as the overlay
  // shows it: kind Other when its target is gone from view.
  platform::HostStat followed(const std::string& directory, const std::string& text,
                              const platform::HostStat& link, int depth = 0);
  // A real link's facts once the overlay has changed its target.
  platform::HostStat as_link(const Opened& dir, const std::string& name,
                             const platform::HostStat& real);
  void changed(const std::string& path);  // stamps the directory holding path

  platform::Host& real_;
  std::map<std::string, Placed> placed_;
  std::set<std::string> hiddenPaths_;
  std::set<HiddenEntry> hiddenSpellings_;
  std::map<std::string, std::int64_t> directoryStamps_;
  std::map<platform::HostDir, Opened> opened_;
  platform::HostDir nextHandle_ = 1;
  std::uint64_t nextCopyIdentity_ = std::uint64_t{1} << 63;
  OverlayWatch watch_;
};

}  // namespace preview
