#pragma once
// The volume (mounted file system) that holds a path. Any thread may call these.
// Results are 0 or an errno value.

#include <cstdint>
#include <string>

namespace tw::files {

// Bytes free for an unprivileged caller on the volume holding `path` (statvfs:
// f_bavail x f_frsize, 64-bit). An empty path means the current directory.
int FreeBytesForCaller(const std::string& path, std::uint64_t& byteCount);

// The same from the older statfs call (f_bavail x f_bsize), for systems where the query above
// is missing (ENOSYS).
int FreeBytesPlain(const std::string& path, std::uint64_t& byteCount);

// The name of the file system of the volume holding `path`, from statfs's type:
// "FAT32" for vfat/msdos, "NTFS" for ntfs/ntfs3, otherwise the Linux name ("ext4", "xfs",
// "btrfs", "tmpfs", ...; "0x<hex>" for a type this table does not know). An empty path means
// the current directory.
int FileSystemName(const std::string& path, std::string& name);

// The name for a statfs f_type value, as above.
std::string FileSystemNameForType(std::uint64_t type);

}  // namespace tw::files
