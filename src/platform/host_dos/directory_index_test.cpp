/*
 * Checks the directory index through its public calls: slot order after a first and a later
 * listing, reuse of freed slots, renames, names that differ only in case, file searches and host
 * spelling. Most tests feed a listing built by files() and compare the slot table, read by
 * slots(), with the expected names in order. The last one runs thousands of names through growth,
 * removal and a second listing.
 */
#include "platform/host_dos/directory_index.h"

#include <gtest/gtest.h>

#include "platform/dos/wildcard.h"

namespace platform {
namespace {

std::vector<HostEntry> files(std::initializer_list<const char*> names) {
  std::vector<HostEntry> entries;
  for (const char* name : names) entries.push_back(HostEntry{name, EntryKind::File});
  return entries;
}

// A free slot shows as an empty string, so the position of each name is checked as well.
std::vector<std::string> slots(const DirectoryIndex& index) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < index.size(); ++i) names.push_back(index.at(i).dosName);
  return names;
}

using Names = std::vector<std::string>;

TEST(DirectoryIndex, IsBuiltInAscendingDosNameOrder) {
  DirectoryIndex index;
  // The last three get no slot: a name that starts with a dot, a base of nine characters and a DOS
  // device name.
  index.update(files({"c.txt", "A.TXT", "b.txt", ".hidden", "long_name.txt", "nul"}));
  EXPECT_EQ(slots(index), (Names{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(index.find("B.TXT")->hostName, "b.txt");
}

TEST(DirectoryIndex, FreesVanishedSlotsAndFillsTheLowestFirst) {
  DirectoryIndex index;
  index.update(files({"A", "B", "C", "D"}));
  index.update(files({"A", "C"}));
  EXPECT_EQ(slots(index), (Names{"A", "", "C", ""}));
  index.update(files({"A", "C", "Z", "Y", "X"}));
  // The new names are placed sorted: X takes freed slot 1, Y freed slot 3, and Z a new slot 4.
  EXPECT_EQ(slots(index), (Names{"A", "X", "C", "Y", "Z"}));
}

TEST(DirectoryIndex, RenameInPlaceKeepsTheSlot) {
  DirectoryIndex index;
  index.update(files({"A", "B", "C"}));
  index.rename_in_place("A", "Z");
  EXPECT_EQ(slots(index), (Names{"Z", "B", "C"}));
  EXPECT_EQ(index.find("A"), std::nullopt);
  EXPECT_EQ(*index.slot_of("Z"), 0u);
  // Listing the same names again must leave Z in front, as held names are not sorted again.
  index.update(files({"Z", "B", "C"}));
  EXPECT_EQ(slots(index), (Names{"Z", "B", "C"}));
}

TEST(DirectoryIndex, TheSmallestHostNameOfAFoldWins) {
  DirectoryIndex index;
  // Upper-case letters are smaller bytes than lower-case ones, so the order is A.TXT, A.txt,
  // a.txt; removing the first brings back the second.
  index.update(files({"a.txt", "A.txt", "A.TXT"}));
  EXPECT_EQ(index.find("A.TXT")->hostName, "A.TXT");
  index.remove("A.TXT");
  EXPECT_EQ(index.find("A.TXT")->hostName, "A.txt");
}

TEST(DirectoryIndex, NextFileSkipsDirectoriesAndFreeSlots) {
  DirectoryIndex index;
  auto entries = files({"A.DAT", "C.DAT", "D.DAT"});
  entries.push_back(HostEntry{"B.DAT", EntryKind::Directory});
  entries.push_back(HostEntry{"E.DAT", EntryKind::Other});
  index.update(entries);
  // Leaves A.DAT in slot 0, the directory B.DAT in 1, slot 2 free and D.DAT in 3. E.DAT never gets
  // a slot because of its kind.
  index.remove("C.DAT");
  auto fcb = *fcb_template("*.DAT");
  EXPECT_EQ(index.next_file(0, fcb), 0u);
  EXPECT_EQ(index.next_file(1, fcb), 3u);
  EXPECT_EQ(index.next_file(4, fcb), std::nullopt);
}

TEST(DirectoryIndex, GivesBackTheHostSpellingOfEveryName) {
  DirectoryIndex index;
  index.update(files({"mIxEd.TxT", "abcdefgh.xyz", "A!.b", "A.B", "x"}));
  // "A!.B" comes before "A.B" because '!' is a smaller byte than '.'.
  EXPECT_EQ(slots(index), (Names{"A!.B", "A.B", "ABCDEFGH.XYZ", "MIXED.TXT", "X"}));
  EXPECT_EQ(index.find("MIXED.TXT")->hostName, "mIxEd.TxT");
  EXPECT_EQ(index.at(2).hostName, "abcdefgh.xyz");
  EXPECT_EQ(index.find("A!.B")->hostName, "A!.b");
  EXPECT_EQ(index.find("X")->hostName, "x");
  index.rename_in_place("X", "new.Txt");
  EXPECT_EQ(index.at(4).hostName, "new.Txt");
  EXPECT_EQ(index.at(4).dosName, "NEW.TXT");
  index.add("Late.d", EntryKind::Directory);
  EXPECT_EQ(index.find("LATE.D")->kind, EntryKind::Directory);
  EXPECT_EQ(index.find("LATE.D")->hostName, "Late.d");
}

// Thousands of names, removed and added in a scattered order, so that the
// table grows and every removal closes a gap that later probes run through.
TEST(DirectoryIndex, FindsEveryNameThroughGrowthAndRemovals) {
  std::vector<HostEntry> listing;
  // The number always has seven digits, so the base is exactly eight characters and name order is
  // number order.
  auto name = [](int n) { return "F" + std::to_string(1000000 + n) + ".DAT"; };
  for (int n = 0; n < 5000; ++n) listing.push_back(HostEntry{name(n), EntryKind::File});
  DirectoryIndex index;
  index.update(listing);
  // Frees 1667 slots, more than the 1000 names added next, so the slot count stays at 5000.
  for (int n = 0; n < 5000; n += 3) index.remove(name(n));
  for (int n = 5000; n < 6000; ++n) index.add(name(n), EntryKind::File);
  for (int n = 0; n < 6000; ++n) {
    bool held = n >= 5000 || n % 3 != 0;
    ASSERT_EQ(index.slot_of(name(n)).has_value(), held) << name(n);
    if (held) {
      EXPECT_EQ(index.at(*index.slot_of(name(n))).dosName, name(n));
    }
  }
  // The freed slots were taken lowest first; the table grew only past them.
  EXPECT_EQ(*index.slot_of(name(5000)), 0u);
  EXPECT_EQ(index.size(), 5000u);
  listing.clear();
  // Odd numbers mix names still held with removed ones such as 3, so this update keeps, frees and
  // places entries in one pass.
  for (int n = 1; n < 6000; n += 2) listing.push_back(HostEntry{name(n), EntryKind::File});
  index.update(listing);
  for (int n = 0; n < 6000; ++n) ASSERT_EQ(index.slot_of(name(n)).has_value(), n % 2 == 1);
}

}  // namespace
}  // namespace platform
