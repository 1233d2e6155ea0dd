#include "files/verify_watcher.h"

#include <gtest/gtest.h>

#include <string>

#include "files/files.h"
#include "files/files_fixture.h"

namespace files {
namespace {

constexpr const char* payload = "payload";
const std::string copied = "        1 File(s) copied\n";

// What the innermost watcher was told at each transfer's end.
struct EndRecorder : TransferWatcher {
  bool starting(const Transfer&) override { return true; }
  void finished(const Transfer& transfer, TransferEnd end) override {
    ended = end;
    contentCompared = transfer.contentCompared;
  }
  TransferEnd ended = TransferEnd::Done;
  bool contentCompared = false;
};

struct VerifyFixture : FilesFixture {
  EndRecorder recorder;
  VerifyWatcher verify{&recorder};

  VerifyFixture() {
    host.add_file("/c/THIS.DAT", payload);
    namer.mode = naming::NameMode::Template;
  }
  std::uint64_t identity_of(const char* path) {
    platform::FileFacts facts;
    EXPECT_EQ(dos.file_facts(path, facts), 0) << path;
    return facts.identity;
  }
};

// Each file is read whole once by the program's own comparison (the source
// once more by COPY): a move's comparison as its source is set aside is the
// content check, the copy read from storage, and a copy is checked after
// COPY. Without the option the move reads the copy from the cache.
TEST(VerifyContent, ReadsEachFileOncePerTransfer) {
  struct Case {
    const char* description;
    bool verify;
    bool copyOnly;
    int sourceReads;  // COPY's read included
    int copyReadsFromStorage;
  };
  const Case cases[] = {
      {"a move with the check", true, false, 2, 1},
      {"a copy with the check", true, true, 2, 1},
      {"a move without it", false, false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VerifyFixture f;
    f.options.copyOnly = c.copyOnly;
    if (c.verify) f.job.watcher = &f.verify;
    f.start();
    std::uint64_t source = f.identity_of("THIS.DAT");
    transfer_file(f.job, "THIS.DAT", "D:THIS.000", false);
    EXPECT_EQ(f.text(), copied);
    EXPECT_EQ(f.host.has("/c/THIS.DAT"), c.copyOnly);
    std::uint64_t copy = f.identity_of("D:THIS.000");
    EXPECT_EQ(f.host.reads[source], c.sourceReads);
    EXPECT_EQ(f.host.reads[copy], 1);
    EXPECT_EQ(f.host.readsFromStorage[copy], c.copyReadsFromStorage);
    if (c.verify) {
      EXPECT_EQ(f.recorder.ended, TransferEnd::Done);
      EXPECT_TRUE(f.recorder.contentCompared);
    }
  }
}

// A move's comparison as its source is set aside finds a difference: a copy
// gone bad under the unchanged source is the check's, removed only while it
// is still the file COPY made; a source that changed keeps its copy, which
// was then compared with another file and not with the source.
TEST(VerifyContent, AMovesDifferenceIsTheChecksWhenTheCopyWentBad) {
  const std::string failed = "E009:- Copy of THIS.DAT to D:THIS.000 failed.\n";
  struct Case {
    const char* description;
    std::function<void(platform::FakeHost&)> change;
    std::string out;
    const char* atCopy;  // nullptr: removed
    TransferEnd ended;
    bool compared;
  };
  const Case cases[] = {
      {"the copy's bytes changed in place",
       [](platform::FakeHost& host) { host.rewrite_file("/d/THIS.000", "PAYLOAD"); },
       copied +
           "THIS.DAT was copied to D:THIS.000, but the bytes differ: the copy is removed and the "
           "source is kept.\n" +
           failed,
       nullptr, TransferEnd::NotMade, true},
      {"another file took the copy's name",
       [](platform::FakeHost& host) {
         host.erase("/d/THIS.000");
         host.add_file("/d/THIS.000", "PAYLOAD");
       },
       copied +
           "THIS.DAT was copied to D:THIS.000, but the bytes differ: the copy could not be "
           "removed, the source is kept.\n" +
           failed,
       "PAYLOAD", TransferEnd::NotMade, true},
      {"the source's bytes changed",
       [](platform::FakeHost& host) { host.rewrite_file("/c/THIS.DAT", "PAYLOAD"); },
       copied +
           "THIS.DAT is no longer the file that was copied to D:THIS.000: the source is kept.\n"
           "W012:- THIS.DAT is kept; no delete was tried\n",
       payload, TransferEnd::SourceKept, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VerifyFixture f;
    f.job.watcher = &f.verify;
    f.start();
    bool changed = false;
    f.host.beforeCall = [&](const std::string& operation, const std::string& path) {
      if (changed || operation != "rename" || path != "/c/THIS.DAT") return;
      changed = true;
      c.change(f.host);
    };
    transfer_file(f.job, "THIS.DAT", "D:THIS.000", false);
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.text(), c.out);
    EXPECT_TRUE(f.host.has("/c/THIS.DAT"));
    EXPECT_EQ(f.host.has("/d/THIS.000"), c.atCopy != nullptr);
    if (c.atCopy) {
      EXPECT_EQ(f.host.content("/d/THIS.000"), c.atCopy);
    }
    EXPECT_EQ(f.recorder.ended, c.ended);
    EXPECT_EQ(f.recorder.contentCompared, c.compared);
  }
}

// The end is told that the bytes were compared only when they were: a copy
// that COPY could not make, and a move's copy refused by its size before
// the comparison, compared nothing.
TEST(VerifyContent, TellsOfComparedBytesOnly) {
  struct Case {
    const char* description;
    bool copyOnly;
    std::function<void(VerifyFixture&)> spoil;
    TransferEnd ended;
  };
  const auto copyFails = [](VerifyFixture& f) { f.host.failNext.insert(platform::FakeOp::Copy); };
  const Case cases[] = {
      {"a move whose COPY failed", false, copyFails, TransferEnd::NotMade},
      {"a copy whose COPY failed", true, copyFails, TransferEnd::NotMade},
      {"a move whose copy's size changed before its check", false,
       [](VerifyFixture& f) {
         f.host.beforeCall = [&f](const std::string& operation, const std::string& path) {
           if (operation == "sync" && path == "/d/THIS.000")
             f.host.rewrite_file("/d/THIS.000", "payload, longer");
         };
       },
       TransferEnd::SourceKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VerifyFixture f;
    f.options.copyOnly = c.copyOnly;
    f.job.watcher = &f.verify;
    f.start();
    c.spoil(f);
    transfer_file(f.job, "THIS.DAT", "D:THIS.000", false);
    EXPECT_EQ(f.host.content("/c/THIS.DAT"), payload);
    EXPECT_EQ(f.recorder.ended, c.ended) << f.text();
    EXPECT_FALSE(f.recorder.contentCompared);
  }
}

// A DOS view that removes a moved file's source as the services do by
// default, for a platform where one process alone writes a drive.
struct AloneOnTheDrive : platform::HostDos {
  using HostDos::HostDos;
  platform::SourceRemoval remove_copied_source(std::string_view source, std::string_view copy,
                                               const platform::FileFacts* found,
                                               std::string& keptAt, int& code,
                                               platform::CopyComparison& comparison) override {
    return DosServices::remove_copied_source(source, copy, found, keptAt, code, comparison);
  }
};

// Where the services set nothing aside, the check asked of the move is made
// by name before the source goes, the copy read from storage.
TEST(VerifyContent, AMoveWithoutTheAsideComparisonIsCheckedAllTheSame) {
  struct Case {
    const char* description;
    bool spoilCopy;
    std::string out;
    TransferEnd ended;
  };
  const Case cases[] = {
      {"a sound copy", false, copied, TransferEnd::Done},
      {"a copy gone bad", true,
       copied +
           "THIS.DAT was copied to D:THIS.000, but the bytes differ: the copy is removed and the "
           "source is kept.\n"
           "E009:- Copy of THIS.DAT to D:THIS.000 failed.\n",
       TransferEnd::NotMade},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VerifyFixture f;
    AloneOnTheDrive alone{f.host, f.out};
    FileJob job{f.options, f.namer, alone, f.out, &f.verify};
    f.start();
    std::uint64_t source = f.identity_of("THIS.DAT");
    f.host.onRun = [&f, &c, run = f.host.onRun](const std::string& path,
                                                const std::vector<std::string>& args) {
      int status = run(path, args);
      if (c.spoilCopy) f.host.corrupt_file("/d/THIS.000", "PAYLOAD");
      return status;
    };
    transfer_file(job, "THIS.DAT", "D:THIS.000", false);
    EXPECT_EQ(f.text(), c.out);
    EXPECT_EQ(f.host.has("/c/THIS.DAT"), c.spoilCopy);
    EXPECT_EQ(f.host.has("/d/THIS.000"), !c.spoilCopy);
    EXPECT_EQ(f.recorder.ended, c.ended);
    EXPECT_TRUE(f.recorder.contentCompared);
    EXPECT_EQ(f.host.reads[source], 2);
    if (!c.spoilCopy) {
      EXPECT_EQ(f.host.readsFromStorage[f.identity_of("D:THIS.000")], 1);
    }
  }
}

}  // namespace
}  // namespace files
