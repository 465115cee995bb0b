#include "platform/files/Volume.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>

namespace tw::files {
namespace {

const char* PathOrCurrent(const std::string& path) { return path.empty() ? "." : path.c_str(); }

}  // namespace

int FreeBytesForCaller(const std::string& path, std::uint64_t& byteCount) {
    byteCount = 0;
    struct statvfs st {};
    if (::statvfs(PathOrCurrent(path), &st) != 0) return errno;
    byteCount = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
    return 0;
}

int FreeBytesPlain(const std::string& path, std::uint64_t& byteCount) {
    byteCount = 0;
    struct statfs st {};
    if (::statfs(PathOrCurrent(path), &st) != 0) return errno;
    byteCount = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_bsize);
    return 0;
}

std::string FileSystemNameForType(std::uint64_t type) {
    // Magic numbers of <linux/magic.h> and of file systems that keep theirs private.
    struct Known {
        std::uint64_t type;
        const char* name;
    };
    static constexpr Known kKnown[] = {
        {0x4d44, "FAT32"},     // msdos and vfat share MSDOS_SUPER_MAGIC
        {0x5346544e, "NTFS"},  // ntfs (ntfs-3g via fuse reports fuseblk, below)
        {0x7366746e, "NTFS"},  // ntfs3
        {0x2011bab0, "exfat"},    {0xef53, "ext4"},  // ext2, ext3 and ext4 share EXT4_SUPER_MAGIC
        {0x58465342, "xfs"},      {0x9123683e, "btrfs"},    {0x01021994, "tmpfs"},
        {0xf2f52010, "f2fs"},     {0x3153464a, "jfs"},      {0x52654973, "reiserfs"},
        {0x6969, "nfs"},          {0xff534d42, "cifs"},     {0xfe534d42, "smb2"},
        {0x65735546, "fuseblk"},  {0x794c7630, "overlay"},  {0x2fc12fc1, "zfs"},
        {0xca451a4e, "bcachefs"}, {0x9660, "iso9660"},      {0x15013346, "udf"},
        {0x858458f6, "ramfs"},    {0x73717368, "squashfs"}, {0x4244, "hfs"},
        {0x482b, "hfsplus"},      {0x01161970, "gfs2"},     {0x9fa0, "proc"},
        {0x62656572, "sysfs"},    {0x1cd1, "devpts"},       {0x01021997, "v9fs"},
    };
    for (const Known& k : kKnown) {
        if (k.type == type) return k.name;
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(type));
    return hex;
}

int FileSystemName(const std::string& path, std::string& name) {
    name.clear();
    struct statfs st {};
    if (::statfs(PathOrCurrent(path), &st) != 0) return errno;
    // f_type is a signed word on some architectures: keep the 32 bits the magic numbers use.
    name = FileSystemNameForType(static_cast<std::uint64_t>(st.f_type) & 0xffffffffu);
    return 0;
}

}  // namespace tw::files
