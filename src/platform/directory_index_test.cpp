/*
 * Checks which slot each name gets as listings, renames and removals change the table. Slot
 * numbers matter because a search resumes by number, so the tests compare whole tables, with free
 * slots shown as empty strings.
 */
#include "platform/directory_index.h"

#include <gtest/gtest.h>

#include "platform/wildcard.h"

namespace platform {
namespace {

std::vector<HostEntry> files(std::initializer_list<const char*> names) {
  std::vector<HostEntry> entries;
  for (const char* name : names) entries.push_back(HostEntry{name, EntryKind::File});
  return entries;
}

std::vector<std::string> slots(const DirectoryIndex& index) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < index.size(); ++i) names.push_back(index.at(i).dosName);
  return names;
}

using Names = std::vector<std::string>;

TEST(DirectoryIndex, IsBuiltInAscendingDosNameOrder) {
  DirectoryIndex index;
  // The last three names have no visible DOS name and get no slot.
  index.update(files({"c.txt", "A.TXT", "b.txt", ".hidden", "long_name.txt", "nul"}));
  EXPECT_EQ(slots(index), (Names{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(index.find("B.TXT")->hostName, "b.txt");
}

TEST(DirectoryIndex, FreesVanishedSlotsAndFillsTheLowestFirst) {
  DirectoryIndex index;
  index.update(files({"A", "B", "C", "D"}));
  index.update(files({"A", "C"}));
  EXPECT_EQ(slots(index), (Names{"A", "", "C", ""}));
  // New names are sorted before they are placed: X takes free slot 1, Y takes slot 3 and Z is
  // appended.
  index.update(files({"A", "C", "Z", "Y", "X"}));
  EXPECT_EQ(slots(index), (Names{"A", "X", "C", "Y", "Z"}));
}

TEST(DirectoryIndex, RenameInPlaceKeepsTheSlot) {
  DirectoryIndex index;
  index.update(files({"A", "B", "C"}));
  index.rename_in_place("A", "Z", "Z");
  EXPECT_EQ(slots(index), (Names{"Z", "B", "C"}));
  EXPECT_EQ(index.find("A"), nullptr);
  EXPECT_EQ(*index.slot_of("Z"), 0u);
  // A listing that agrees with the rename must leave Z in slot 0, not sort it behind C.
  index.update(files({"Z", "B", "C"}));
  EXPECT_EQ(slots(index), (Names{"Z", "B", "C"}));
}

TEST(DirectoryIndex, TheSmallestHostNameOfAFoldWins) {
  DirectoryIndex index;
  index.update(files({"a.txt", "A.txt", "A.TXT"}));
  EXPECT_EQ(index.find("A.TXT")->hostName, "A.TXT");
  // Both losing spellings were kept aside; "A.txt" sorts before "a.txt" byte by byte, so it moves
  // up.
  index.remove("A.TXT");
  EXPECT_EQ(index.find("A.TXT")->hostName, "A.txt");
}

TEST(DirectoryIndex, NextFileSkipsDirectoriesAndFreeSlots) {
  DirectoryIndex index;
  auto entries = files({"A.DAT", "C.DAT", "D.DAT"});
  entries.push_back(HostEntry{"B.DAT", EntryKind::Directory});
  entries.push_back(HostEntry{"E.DAT", EntryKind::Other});
  index.update(entries);
  index.remove("C.DAT");
  auto fcb = *fcb_template("*.DAT");
  EXPECT_EQ(index.next_file(0, fcb), 0u);
  // Slot 1 holds the directory B.DAT and slot 2 was freed, which leaves D.DAT in slot 3.
  EXPECT_EQ(index.next_file(1, fcb), 3u);
  EXPECT_EQ(index.next_file(4, fcb), std::nullopt);
}

}  // namespace
}  // namespace platform
