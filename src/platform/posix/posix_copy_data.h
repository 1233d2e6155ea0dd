#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// Copies the first `size` bytes of `in` to `out` extent by extent: only the
// source's data is copied, its holes stay holes, and `out` ends `size` long
// (its length is set only when a hole ends the source).
// A source that shrinks meanwhile ends the copy early. 0 or an errno value.
int copy_data_extents(int in, int out, off_t size);

// The file system type that /proc/self/mountinfo text gives the mount of
// `device` ("fuse.smbnetfs"), or empty when no line names it.
std::string mounted_type(std::string_view mountinfo, dev_t device);

// Whether a file's extended attributes may be listed on a file system of
// `type`: smbnetfs (0.6.3, over Samba 4.17's client library) loses its
// connection to the server at any listing, and every file of the share open
// through it fails from then on; a source there is taken to have none (the
// share holds none).
bool attributes_listed_safely(std::string_view type);
// Whether the attribute `name` that a file on a file system of `type` shows is
// that file system's own, never the file's to keep: ciopfs keeps a name's
// spelling in "user.filename", and refuses it to be set through the mount.
bool attribute_of_the_file_system(std::string_view type, std::string_view name);

// Whether the file system `device` keeps the permission bits it is given: false
// once a copy's fchmod(2) succeeded and the copy shows other bits (FAT-like
// drives and SMB shares show fixed ones).
bool keeps_permissions(dev_t device);

// Gives `out` what it can of the source's owner, group and extended
// attributes (ACLs included), then its exact permission bits. An owner the
// process may not give stays as it is (the move's check judges it), and so
// does a security label only a privileged process may set. An attribute the
// destination cannot hold at all sets `unheld` to the system's reason; one it
// can hold but refused fails the copy. 0, or the errno value of that refusal
// or of a failed change of the permission bits.
int keep_file_attributes(int in, int out, uid_t owner, gid_t group, mode_t mode, int& unheld);

}  // namespace platform
