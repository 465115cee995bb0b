// platform/files against the real file system: a temporary directory per test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/FaultInjection.h"
#include "platform/files/File.h"
#include "platform/files/Paths.h"
#include "platform/files/Volume.h"

namespace tw::files {
namespace {

// Gives each test a directory of its own and removes it with its contents afterwards, so fixed
// names such as "a.bin" cannot collide between tests.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tapewise-files-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real name only after
        // this call. A failure here keeps the test body from running.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The fault is not tied to a File object, so it is cleared here in case a test stopped at
        // a failed assertion before clearing it.
        ClearWriteFault();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // A file that cannot be opened also reads as an empty string, so an empty result alone does
    // not prove that the file exists.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string dir_;
};

TEST_F(FilesTest, CreateTruncatesWritesSeeksAndReportsSize) {
    const std::string path = Path("a.bin");
    { std::ofstream(path) << "old contents that must go"; }
    File file;
    ASSERT_EQ(file.Create(path), 0);
    EXPECT_TRUE(file.IsOpen());
    // Starts at a wrong value so that the check for 0 proves that Size wrote to it.
    std::uint64_t size = 99;
    ASSERT_EQ(file.Size(size), 0);
    EXPECT_EQ(size, 0u);

    std::size_t written = 0;
    ASSERT_EQ(file.Write("hello world", 11, written), 0);
    EXPECT_EQ(written, 11u);
    // Overwriting the first byte gives "Jello world" at the same length, and the write at the end
    // makes it 12 bytes. Truncating to 5 leaves "Jello".
    ASSERT_EQ(file.SeekTo(0), 0);
    ASSERT_EQ(file.Write("J", 1, written), 0);
    ASSERT_EQ(file.SeekToEnd(), 0);
    ASSERT_EQ(file.Write("!", 1, written), 0);
    ASSERT_EQ(file.Sync(), 0);
    ASSERT_EQ(file.Size(size), 0);
    EXPECT_EQ(size, 12u);
    ASSERT_EQ(file.Truncate(5), 0);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Contents(path), "Jello");
}

TEST_F(FilesTest, ClosedFileAnswersBadHandleAndOpenFileRefusesSecondCreate) {
    File file;
    // The count must be reset even when the call fails, so it starts at a value other than 0.
    std::size_t written = 7;
    EXPECT_EQ(file.Write("x", 1, written), EBADF);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(file.SeekToEnd(), EBADF);
    EXPECT_EQ(file.Sync(), EBADF);
    EXPECT_EQ(file.Close(), 0);  // closing nothing is fine

    ASSERT_EQ(file.Create(Path("b.bin")), 0);
    // The refusal has to come before the file system is touched: the second file must not appear.
    EXPECT_EQ(file.Create(Path("c.bin")), EBUSY);
    EXPECT_FALSE(Exists(Path("c.bin")));
}

TEST_F(FilesTest, CreateReportsTheSystemReason) {
    File file;
    EXPECT_EQ(file.Create(Path("missing-dir/x.wav")), ENOENT);
    EXPECT_EQ(file.Create(dir_), EISDIR);
    // The explicit length keeps the zero byte inside the string. Passed on as a C string, the path
    // would end after "a", and a file of that name would be created instead.
    EXPECT_EQ(file.Create(std::string("a\0b", 3)), EINVAL);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FilesTest, MoveNeverReplacesAnExistingFile) {
    { std::ofstream(Path("from")) << "from"; }
    { std::ofstream(Path("to")) << "to"; }
    // A plain rename would replace the target, so the contents of "to" are checked as well as the
    // error.
    EXPECT_EQ(Move(Path("from"), Path("to")), EEXIST);
    EXPECT_EQ(Contents(Path("to")), "to");
    EXPECT_EQ(Move(Path("from"), Path("free")), 0);
    EXPECT_FALSE(Exists(Path("from")));
    EXPECT_EQ(Contents(Path("free")), "from");
    EXPECT_EQ(Remove(Path("free")), 0);
    EXPECT_FALSE(Exists(Path("free")));
    EXPECT_EQ(Remove(Path("free")), ENOENT);
}

TEST_F(FilesTest, ExistsSeesDanglingLinks) {
    // The link's target does not exist. Exists must therefore look at the link itself, because a
    // check that follows it would answer false.
    ASSERT_EQ(::symlink("nowhere", Path("link").c_str()), 0);
    EXPECT_TRUE(Exists(Path("link")));
    EXPECT_FALSE(Exists(Path("nothing")));
}

TEST(SystemErrorText, KnownCodesHaveTextsOwnCodesHaveNone) {
    std::string text;
    EXPECT_TRUE(SystemErrorText(ENOSPC, text));
    EXPECT_EQ(text, "No space left on device");
    EXPECT_TRUE(SystemErrorText(EBADF, text));
    EXPECT_EQ(text, "Bad file descriptor");
    EXPECT_FALSE(SystemErrorText(0xE0000003u, text));
    // The previous call left a message in text, so this shows that an unknown code empties it.
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(SystemErrorText(0, text));
    EXPECT_FALSE(SystemErrorText(100000, text));
}

TEST_F(FilesTest, InjectedFullDiskWritesWhatFitsThenFails) {
    File file;
    ASSERT_EQ(file.Create(Path("full.bin")), 0);
    // Six bytes are allowed in total. "abcd" uses four, the next write stores "ef" and fails with
    // a count of 2, and "k" stores nothing. After clearing, "l" follows directly, which gives
    // "abcdefl".
    InjectWriteFault(ENOSPC, 6);
    std::size_t written = 0;
    EXPECT_EQ(file.Write("abcd", 4, written), 0);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(file.Write("efghij", 6, written), ENOSPC);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(file.Write("k", 1, written), ENOSPC);
    EXPECT_EQ(written, 0u);
    ClearWriteFault();
    EXPECT_EQ(file.Write("l", 1, written), 0);
    file.Close();
    EXPECT_EQ(Contents(Path("full.bin")), "abcdefl");
}

TEST_F(FilesTest, InjectedSyncAndCloseFailuresAreCountedAndCloseStillReleasesTheDescriptor) {
    // Listing the directory opens a descriptor itself, but it does so in each count, so equal
    // results still mean that nothing leaked.
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = openDescriptors();
    File file;
    ASSERT_EQ(file.Create(Path("sync.bin")), 0);
    InjectCallFault(FileCall::Sync, EIO, 1);
    EXPECT_EQ(file.Sync(), EIO);
    EXPECT_EQ(file.Sync(), 0);  // only the one call was scheduled
    // Without a count the fault stays active, which is why closing the second file fails too.
    InjectCallFault(FileCall::Close, EIO);
    EXPECT_EQ(file.Close(), EIO);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(openDescriptors(), before);
    File other;
    ASSERT_EQ(other.Create(Path("other.bin")), 0);
    EXPECT_EQ(other.Close(), EIO);  // every call until cleared
    ClearCallFaults();
    // Create would answer EBUSY if the failed close had left the object open.
    ASSERT_EQ(other.Create(Path("other.bin")), 0);
    EXPECT_EQ(other.Sync(), 0);
    EXPECT_EQ(other.Close(), 0);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(FilesTest, FreeSpaceOfTheTemporaryVolume) {
    std::uint64_t extended = 0, plain = 0;
    ASSERT_EQ(FreeBytesForCaller(dir_, extended), 0);
    ASSERT_EQ(FreeBytesPlain(dir_, plain), 0);
    EXPECT_GT(extended, 0u);
    // Both look at the same volume; other programs may write meanwhile, so allow some slack.
    const std::uint64_t diff = extended > plain ? extended - plain : plain - extended;
    // 256 MiB is the permitted difference between the two readings.
    EXPECT_LT(diff, 256u * 1024 * 1024);
    EXPECT_EQ(FreeBytesForCaller(Path("missing/dir"), extended), ENOENT);
    // The earlier call stored a positive number here, so a failure must set it back to 0.
    EXPECT_EQ(extended, 0u);
    EXPECT_EQ(FreeBytesForCaller("", extended), 0);  // current directory
}

TEST(FileSystemNames, TypesMapToTheNamesTheLimitTableUses) {
    struct Case {
        std::uint64_t type;
        const char* name;
    };
    // Two types share the name "NTFS". The last row has no name in the table and comes back as its
    // own hexadecimal text.
    const Case cases[] = {
        {0x4d44, "FAT32"},     {0x5346544e, "NTFS"},       {0x7366746e, "NTFS"},
        {0xef53, "ext4"},      {0x01021994, "tmpfs"},      {0x58465342, "xfs"},
        {0x9123683e, "btrfs"}, {0x12345678, "0x12345678"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileSystemNameForType(c.type), c.name) << c.type;
}

TEST_F(FilesTest, FileSystemNameOfRealVolumes) {
    std::string name;
    ASSERT_EQ(FileSystemName("/proc", name), 0);
    EXPECT_EQ(name, "proc");
    ASSERT_EQ(FileSystemName(dir_, name), 0);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(FileSystemName(Path("missing/"), name), ENOENT);
    // The name of the previous volume must not remain after a failed lookup.
    EXPECT_TRUE(name.empty());
}

}  // namespace
}  // namespace tw::files
