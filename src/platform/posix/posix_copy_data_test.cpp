#include "platform/posix/posix_copy_data.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "platform/fake/temp_tree_test_support.h"

namespace {

using platform::attribute_of_the_file_system;
using platform::attributes_listed_safely;
using platform::copy_data_extents;
using platform::mounted_type;
using platform::temp_tree::TempTree;

// smbnetfs answers EIO to every change of an open file's length, even to the
// length it already has: a copy whose data reach its end must ask none. An
// output that takes writes but no length (/dev/null) stands in for it.
TEST(CopyDataExtents, AsksNoLengthOfACopyWhoseDataReachTheEnd) {
  TempTree tree;
  tree.file("SRC", "six b\n");
  int in = open(tree.path("SRC").c_str(), O_RDONLY | O_CLOEXEC);
  int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  ASSERT_NE(ftruncate(out, 6), 0) << "the stand-in must refuse a length";
  EXPECT_EQ(copy_data_extents(in, out, 6), 0);
  EXPECT_EQ(copy_data_extents(in, out, 0), 0) << "an empty source";
  close(in);
  close(out);
}

TEST(CopyDataExtents, AHoleAtTheEndIsMadeByTheLength) {
  TempTree tree;
  tree.file("SRC", "data");
  std::string source = tree.path("SRC");
  ASSERT_EQ(truncate(source.c_str(), 1 << 20), 0);
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(tree.path("OUT").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  EXPECT_EQ(copy_data_extents(in, out, 1 << 20), 0);
  close(in);
  close(out);
  std::string copy = tree.content("OUT");
  ASSERT_EQ(copy.size(), std::size_t{1} << 20);
  EXPECT_EQ(copy.substr(0, 4), "data");
  EXPECT_EQ(copy.find_first_not_of('\0', 4), std::string::npos);
}

// smbnetfs loses its server at a listing of extended attributes: its mounts
// are told by the type that mountinfo gives their device.
TEST(MountedType, IsReadFromTheLineOfTheDevice) {
  const std::string mountinfo =
      "26 32 0:24 / /proc rw,relatime - proc proc rw\n"
      "32 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
      "612 32 0:91 / /tmp/a\\040b/m/smb rw,nosuid,nodev,relatime shared:301 - fuse.smbnetfs "
      "smbnetfs rw,user_id=0,group_id=0\n"
      "613 32 0:910 / /tmp/other rw - fuse.sshfs root@127.0.0.1:/ rw";
  EXPECT_EQ(mounted_type(mountinfo, makedev(0, 91)), "fuse.smbnetfs");
  EXPECT_EQ(mounted_type(mountinfo, makedev(254, 0)), "ext4");
  EXPECT_EQ(mounted_type(mountinfo, makedev(0, 910)), "fuse.sshfs");
  EXPECT_EQ(mounted_type(mountinfo, makedev(0, 9)), "");
  EXPECT_EQ(mounted_type("", makedev(0, 24)), "");
  EXPECT_EQ(mounted_type("broken line\n", makedev(0, 24)), "");
}

TEST(FileSystemAttributes, SmbnetfsIsNotListedAndCiopfsKeepsItsOwn) {
  EXPECT_FALSE(attributes_listed_safely("fuse.smbnetfs"));
  for (const char* type : {"ext4", "fuse.sshfs", "fuse.ciopfs", ""})
    EXPECT_TRUE(attributes_listed_safely(type)) << type;
  EXPECT_TRUE(attribute_of_the_file_system("fuse.ciopfs", "user.filename"));
  EXPECT_FALSE(attribute_of_the_file_system("fuse.ciopfs", "user.note"));
  EXPECT_FALSE(attribute_of_the_file_system("ext4", "user.filename"));
}

}  // namespace
