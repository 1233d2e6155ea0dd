#pragma once
// The DOS view's rules, table by table, run against every host: the tables
// are in dos_services_test.cpp, each host's world instantiates them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"

namespace platform::dos_view {

using Names = std::vector<std::string>;

// A tree to test in, named by paths relative to its top; drive C is "c" and
// the working directory starts there.
class World {
 public:
  virtual ~World() = default;
  virtual Host& host() = 0;
  virtual void dir(const std::string& rel) = 0;
  virtual void file(const std::string& rel, const std::string& content = "",
                    bool writable = true) = 0;
  virtual void other(const std::string& rel) = 0;  // a fifo
  virtual void erase(const std::string& rel) = 0;  // a file, from outside the layer
  virtual bool has(const std::string& rel) = 0;
  virtual std::string content(const std::string& rel) = 0;
  virtual void map_drive(char letter, const std::string& rel) = 0;
  virtual void enter(const std::string& rel) = 0;
  virtual void set_writable(const std::string& rel, bool writable) = 0;
  // Lets more than one tick of the directory clock pass.
  virtual void settle() = 0;
  // Moves a directory aside and puts a link to another one in its place.
  virtual void swap_for_link(const std::string& rel, const std::string& targetRel) = 0;
};

class FakeWorld : public World {
 public:
  FakeWorld() { host_.add_directory("/c"); }
  Host& host() override { return host_; }
  void dir(const std::string& rel) override { host_.add_directory("/" + rel); }
  void file(const std::string& rel, const std::string& content, bool writable) override {
    host_.add_file("/" + rel, content, writable);
  }
  void other(const std::string& rel) override { host_.add_other("/" + rel); }
  void erase(const std::string& rel) override { host_.erase("/" + rel); }
  bool has(const std::string& rel) override { return host_.has("/" + rel); }
  std::string content(const std::string& rel) override { return host_.content("/" + rel); }
  void map_drive(char letter, const std::string& rel) override {
    host_.map_drive(letter, "/" + rel);
  }
  void enter(const std::string& rel) override { host_.set_working_directory("/" + rel); }
  void set_writable(const std::string& rel, bool writable) override {
    host_.set_writable("/" + rel, writable);
  }
  void settle() override { host_.advance_clock(host_.change_tick() * 2); }
  // The fake never follows a link: an entry of kind Other stands for one.
  void swap_for_link(const std::string& rel, const std::string&) override {
    host_.erase("/" + rel);
    host_.add_other("/" + rel);
  }

 private:
  FakeHost host_;
};

// A kind of world the tables run in: its name, shown in the test's name, and
// how to make a fresh one.
struct WorldKind {
  std::string name;
  std::function<std::unique_ptr<World>()> make;
};

class DosView : public ::testing::TestWithParam<WorldKind> {
 protected:
  void SetUp() override { fresh_world(); }
  // A new tree; the old one is gone first, so that its clean-up cannot undo
  // the new one's drive variables and working directory.
  void fresh_world() {
    dos_.reset();
    world_.reset();
    world_ = GetParam().make();
  }
  World& w() { return *world_; }
  HostDos& dos() {
    if (!dos_) dos_ = std::make_unique<HostDos>(world_->host(), out_);
    return *dos_;
  }
  Names walk(const std::string& pattern) {
    Names names;
    SearchRecord record;
    for (int r = dos().find_first(pattern, record); r == 0; r = dos().find_next(record))
      names.push_back(record.name);
    return names;
  }

 private:
  std::unique_ptr<World> world_;
  StringOutput out_;
  std::unique_ptr<HostDos> dos_;
};

}  // namespace platform::dos_view
