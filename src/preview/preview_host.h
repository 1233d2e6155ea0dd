#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/file_system.h"
#include "platform/host/host_system.h"

namespace preview {

// A file system that reads the real one and keeps every change in memory
// instead of making it: renames, removals and copies stand as an overlay over
// the real directories, which a DOS view over this file system then sees as
// it would see the real ones after a real run. A changed directory gets a new
// change stamp, as a real one does. Directories are opened through the real
// file system, never through a link, and each stands in the overlay for the
// path it was opened at. What the real host could only tell by trying (a full
// disk, a permission it refuses while writing) is taken to succeed. The
// journal's file operations are refused: a preview keeps none. It has no
// directory watch: its handles are its own.
//
// A removed or renamed entry is hidden by its name (and, for a host that
// ignores case, by its identity under another spelling in the same
// directory), never by its identity alone: another hard link of the file
// stays in view, as it does on the host. A symbolic link is renamed as the
// link it is and leads from where it is to what the overlay shows at its
// target's path. A copy keeps the source's owner only where the real
// interpreter could: the process is root or owns the source.
class PreviewHost : public platform::FileSystem {
 public:
  // `system` stamps the directories the overlay changes and tells the
  // process's user.
  PreviewHost(platform::FileSystem& real, platform::HostSystem& system)
      : real_(real), system_(system) {}

  platform::HostDir open_root(const std::string& path) override;
  platform::HostDir open_directory(platform::HostDir parent, const std::string& name) override;
  void close_directory(platform::HostDir dir) override;
  int stat_directory(platform::HostDir dir, platform::HostStat& result) override;
  int stat(platform::HostDir dir, const std::string& name, platform::HostStat& result) override;
  // A link the overlay renamed keeps its text; a hidden one has none.
  std::optional<std::string> link_target(platform::HostDir dir, const std::string& name) override;
  int list_entries(platform::HostDir dir, std::vector<platform::HostEntry>& entries) override;
  int rename_no_replace(platform::HostDir fromDir, const std::string& from, platform::HostDir toDir,
                        const std::string& to) override;
  int remove_file(platform::HostDir dir, const std::string& name) override;
  // A folder made here stands in the overlay: it opens, lists what is put in
  // it and takes files, as the real one would after a real run.
  int make_directory(platform::HostDir parent, const std::string& name) override;
  // Only a folder the overlay made, while it holds nothing.
  int remove_directory(platform::HostDir parent, const std::string& name) override;
  int sync(platform::HostDir dir, const std::string& name) override;
  int sync_directory(platform::HostDir dir) override;
  int sync_file_system(platform::HostDir dir, const std::string& name) override {
    return sync(dir, name);
  }
  int copy_file_no_replace(platform::HostDir fromDir, const std::string& from,
                           platform::HostDir toDir, const std::string& to) override;
  // A copy the overlay made holds the bytes of the file it was made from;
  // two real files are compared by the real host.
  int same_contents(platform::HostDir firstDir, const std::string& first,
                    platform::HostDir secondDir, const std::string& second) override;
  int read_file(platform::HostDir, const std::string&, std::string&) override { return -1; }
  int read_part(platform::HostDir, const std::string&, std::uint64_t, std::size_t,
                std::string&) override {
    return -1;
  }
  std::unique_ptr<platform::AppendFile> open_append(platform::HostDir,
                                                    const std::string&) override {
    return nullptr;
  }

 private:
  // A file the overlay put at a path: a real one renamed there, or a copy.
  // A symbolic link renamed keeps its text, which leads from where it is now.
  struct Placed {
    platform::HostStat stat;
    std::uint64_t copyOf = 0;  // for a copy: the identity of the file it was made from
    std::optional<std::string> linkText;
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
  // A directory opened through the overlay: its path as the overlay keys
  // changes by, and the real host's handle of it (none for a folder the
  // overlay made).
  struct Opened {
    std::string path;
    platform::HostDir real = platform::noHostDir;
    bool made = false;
  };
  // The directory itself: the real one's facts, or those the overlay gave
  // the folder it made.
  int folder_stat(const Opened& dir, platform::HostStat& result) const;
  const Opened* opened(platform::HostDir dir) const;
  // The path of a name in an opened directory, or empty for no such directory.
  std::string path_in(platform::HostDir dir, const std::string& name) const;
  platform::HostDir add_opened(std::string path, platform::HostDir real, bool made = false);
  // The entry at a path as the overlay shows it, read through the real
  // directory holding it.
  int stat_entry(const Opened& dir, const std::string& name, platform::HostStat& result);
  bool hidden(const std::string& path, const platform::HostStat& real) const;
  const Placed* placed_at(platform::HostDir dir, const std::string& name) const;
  // What a link with this text in this directory leads to as the overlay
  // shows it: kind Other when its target is gone from view.
  platform::HostStat followed(const std::string& directory, const std::string& text,
                              const platform::HostStat& link, int depth = 0);
  // A real link's facts once the overlay has changed its target.
  platform::HostStat as_link(const Opened& dir, const std::string& name,
                             const platform::HostStat& real);
  void changed(const std::string& path);  // stamps the directory holding path

  platform::FileSystem& real_;
  platform::HostSystem& system_;
  std::map<std::string, Placed> placed_;
  std::set<std::string> hiddenPaths_;
  std::set<HiddenEntry> hiddenSpellings_;
  std::map<std::string, std::int64_t> directoryStamps_;
  std::map<platform::HostDir, Opened> opened_;
  platform::HostDir nextHandle_ = 1;
  std::uint64_t nextCopyIdentity_ = std::uint64_t{1} << 63;
};

}  // namespace preview
