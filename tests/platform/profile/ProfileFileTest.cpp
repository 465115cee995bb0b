// What the file-backed store does to the text of the file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/profile/ProfileDocument.h"
#include "platform/profile/ProfileFile.h"
#include "tests/support/TempDir.h"

using namespace tw;
using test::ReadWholeFile;
using test::WriteWholeFile;

namespace {

// Each test gets its own directory, and nothing exists at Path() until the test or the store
// creates it.
class ProfileFileTest : public ::testing::Test {
protected:
    std::string Path() const { return dir_.File("Tapewise.ini"); }
    test::TempDir dir_;
};

// A new section goes to the end of the file, but a new key goes to the end of its own section.
// DateSep is written last and still lands before [FileFormat].
TEST_F(ProfileFileTest, FirstWriteCreatesTheFileSectionAndKey) {
    ProfileFile file(Path());
    ASSERT_TRUE(file.WriteText("Others", "RunCounter", "1"));
    EXPECT_EQ(ReadWholeFile(Path()), "[Others]\nRunCounter=1\n");
    ASSERT_TRUE(file.WriteText("FileFormat", "OutFormatName", "PCM"));
    ASSERT_TRUE(file.WriteText("Others", "DateSep", "-"));
    EXPECT_EQ(ReadWholeFile(Path()),
              "[Others]\nRunCounter=1\nDateSep=-\n[FileFormat]\nOutFormatName=PCM\n");
}

// Covers a file edited by hand. Replacing a value keeps the key's spelling and the spaces around
// the equals sign, while the blanks after the old value are dropped. Comments, unknown keys and
// lines that cannot be parsed stay where they were.
TEST_F(ProfileFileTest, AWriteKeepsEveryOtherLineAndReplacesInPlace) {
    WriteWholeFile(Path(),
                   "; Tapewise settings, edited by hand\n"
                   "[FileFormat]\n"
                   "FileName = take *d.wav   \n"
                   "Unknown=keep me\n"
                   "\n"
                   "# another comment\n"
                   "[others]\n"
                   "garbage line without equals\n"
                   "RUNCOUNTER=41\n"
                   "\n"
                   "[Plugins]\n"
                   "x=1\n");
    ProfileFile file(Path());
    EXPECT_EQ(file.ReadText("FileFormat", "FileName"), "take *d.wav");
    ASSERT_TRUE(file.WriteText("FileFormat", "FileName", "new *t.wav"));
    // Others and RunCounter match [others] and RUNCOUNTER without regard to case, so 41 becomes 42
    // in place and no second section appears.
    ASSERT_TRUE(file.WriteText("Others", "RunCounter", "42"));
    ASSERT_TRUE(file.WriteText("Others", "DateSep", "."));
    // A new key is placed after the last non-blank line of its section, so the empty line before
    // the next part still separates them.
    ASSERT_TRUE(file.WriteText("FileFormat", "InpFileName", "input_file.wav"));
    EXPECT_EQ(ReadWholeFile(Path()),
              "; Tapewise settings, edited by hand\n"
              "[FileFormat]\n"
              "FileName = new *t.wav\n"
              "Unknown=keep me\n"
              "InpFileName=input_file.wav\n"
              "\n"
              "# another comment\n"
              "[others]\n"
              "garbage line without equals\n"
              "RUNCOUNTER=42\n"
              "DateSep=.\n"
              "\n"
              "[Plugins]\n"
              "x=1\n");
}

// The carriage return is not part of the value read, and lines added later, including a new
// section header, take the line end the file already uses.
TEST_F(ProfileFileTest, CrLfFilesStayCrLf) {
    WriteWholeFile(Path(), "[Others]\r\nRunCounter=3\r\n");
    ProfileFile file(Path());
    EXPECT_EQ(file.ReadText("Others", "RunCounter"), "3");
    ASSERT_TRUE(file.WriteText("Others", "RunCounter", "4"));
    ASSERT_TRUE(file.WriteText("Priority", "Process", "1"));
    EXPECT_EQ(ReadWholeFile(Path()), "[Others]\r\nRunCounter=4\r\n[Priority]\r\nProcess=1\r\n");
}

TEST_F(ProfileFileTest, AMissingFinalLineEndIsAccepted) {
    WriteWholeFile(Path(), "[Others]\nRunCounter=3");
    ProfileFile file(Path());
    EXPECT_EQ(file.GetInt("Others", "RunCounter", 0), 3);
    // Appending must first end the unfinished last line, or the result would be
    // RunCounter=3DateSep=- on one line.
    ASSERT_TRUE(file.WriteText("Others", "DateSep", "-"));
    EXPECT_EQ(ReadWholeFile(Path()), "[Others]\nRunCounter=3\nDateSep=-\n");

    // The file is overwritten behind the store's back. The next write must start from this text:
    // working from a remembered copy would bring DateSep back. Replacing the last value also
    // leaves the final line end missing, as it was found.
    WriteWholeFile(Path(), "[Others]\nRunCounter=3");
    ASSERT_TRUE(file.WriteText("Others", "RunCounter", "4"));
    EXPECT_EQ(ReadWholeFile(Path()), "[Others]\nRunCounter=4");
}

TEST_F(ProfileFileTest, OddFilesAreReadWithoutHarm) {
    // 1 << 20 is 1048576 characters, used below both as a line without an equals sign and as a
    // value that must come back at full length.
    const std::string longLine(1 << 20, 'z');
    WriteWholeFile(Path(),
                   "Orphan=before any section\n"
                   "[Others\n"
                   "[Others] trailing text\n"
                   "=no key\n"
                   "RunCounter=5\n"
                   "runcounter=6\n" +
                       longLine + "\n" + "Long=" + longLine +
                       "\n"
                       "Quoted=\"a b \"\n"
                       "[Others]\n"
                       "RunCounter=7\n"
                       "DateSep=.\n"
                       "\x01\x02\xff=\xfe\n");
    ProfileFile file(Path());
    // A key above the first header belongs to no section and cannot be reached through an empty
    // section name either.
    EXPECT_FALSE(file.ReadText("", "Orphan").has_value());
    EXPECT_EQ(file.GetInt("Others", "RunCounter", 0), 5) << "the first occurrence counts";
    EXPECT_EQ(file.ReadText("Others", "DateSep"), ".") << "repeated sections are searched";
    EXPECT_EQ(file.ReadText("Others", "Long")->size(), longLine.size());
    // One pair of enclosing quotes is removed, and the blank before the closing quote survives
    // because it was inside them.
    EXPECT_EQ(file.ReadText("Others", "Quoted"), "a b ");
    EXPECT_EQ(file.ReadText("Others", "\x01\x02\xff"), "\xfe");
    // The write must change the same occurrence that reads return, the first one. If it changed a
    // later duplicate, the next read would still give 5.
    ASSERT_TRUE(file.WriteText("Others", "RunCounter", "8"));
    EXPECT_EQ(file.GetInt("Others", "RunCounter", 0), 8);
    const std::string text = ReadWholeFile(Path());
    EXPECT_NE(text.find("runcounter=6\n"), std::string::npos);
    EXPECT_NE(text.find("RunCounter=7\n"), std::string::npos);
}

TEST_F(ProfileFileTest, NoTemporaryFileIsLeftAndPermissionsAreKept) {
    ProfileFile file(Path());
    ASSERT_TRUE(file.WriteText("Others", "RunCounter", "1"));
    // The mode is changed between two writes, so the second one must carry 0600 over to whatever
    // file ends up at the path.
    ASSERT_EQ(::chmod(Path().c_str(), 0600), 0);
    ASSERT_TRUE(file.WriteText("Others", "RunCounter", "2"));
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int entries = 0;
    // Counts what is in the directory. One entry means only the settings file is there and no
    // temporary remains.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// The new text must reach the link's target. Replacing the path itself would turn the link into a
// regular file and leave real.ini with the old value.
TEST_F(ProfileFileTest, ASymbolicLinkIsFollowedAndKept) {
    const std::string real = dir_.File("real.ini");
    WriteWholeFile(real, "[Others]\nRunCounter=1\n");
    ASSERT_EQ(::symlink(real.c_str(), Path().c_str()), 0);
    ProfileFile file(Path());
    ASSERT_TRUE(file.WriteText("Others", "RunCounter", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    EXPECT_EQ(ReadWholeFile(real), "[Others]\nRunCounter=2\n");
}

TEST_F(ProfileFileTest, AFileThatCannotBeWrittenReportsFailureAndChangesNothing) {
    ProfileFile missingDirectory(dir_.File("no-such-dir/Tapewise.ini"));
    // The write fails and does not create the missing directory.
    EXPECT_FALSE(missingDirectory.WriteText("Others", "RunCounter", "1"));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("no-such-dir")));

    // A directory where the file should be: unreadable, so it is never replaced.
    std::filesystem::create_directory(Path());
    ProfileFile notAFile(Path());
    // An unreadable file reads like a missing key, so the caller's default of 9 comes back.
    EXPECT_EQ(notAFile.GetInt("Others", "RunCounter", 9), 9);
    EXPECT_FALSE(notAFile.WriteText("Others", "RunCounter", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

TEST_F(ProfileFileTest, AFileTooLargeToReadIsNeverReplaced) {
    {
        std::ofstream out(Path(), std::ios::binary);
        out << "[Others]\nRunCounter=1\n";
    }
    // Growing the file pads it with zero bytes to one byte over the limit. The valid text at its
    // start is still there, yet reads give the default 0, not 1, and a write is refused, since it
    // could not preserve content that was not read.
    std::filesystem::resize_file(Path(), ProfileFile::kMaxFileBytes + 1);
    ProfileFile file(Path());
    EXPECT_EQ(file.GetInt("Others", "RunCounter", 0), 0);
    EXPECT_FALSE(file.WriteText("Others", "RunCounter", "2"));
    EXPECT_EQ(std::filesystem::file_size(Path()), ProfileFile::kMaxFileBytes + 1);
}

// Reading strips blanks and one pair of quotes, so a value that would lose something that way is
// written inside an extra pair. For "q" this gives two quotes on each side, and removing the outer
// pair restores the original.
TEST(ProfileDocument, ReadsWhatItWrites) {
    ProfileDocument doc("");
    doc.Set("S", "K", "  padded  ");
    doc.Set("S", "Q", "\"q\"");
    EXPECT_EQ(doc.Text(), "[S]\nK=\"  padded  \"\nQ=\"\"q\"\"\n");
    ProfileDocument again(doc.Text());
    EXPECT_EQ(again.Get("s", "k"), "  padded  ");
    EXPECT_EQ(again.Get("s", "q"), "\"q\"");
}

}  // namespace

namespace {

// The id of a process that has ended and been reaped.
pid_t EndedProcessId() {
    const pid_t child = ::fork();
    // _exit leaves the child at once, without running exit handlers or flushing output buffers
    // copied from the test process.
    if (child == 0) ::_exit(0);
    // Waiting reaps the child. Until then it would remain as a zombie, and its id would still
    // count as an existing process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

// A temporary is removed only if its name is the target's file name, ".new-", the id of an ended
// process, a dash and digits up to the end. The rows vary one part of that form at a time.
TEST_F(ProfileFileTest, TemporariesOfEndedProcessesAreRemovedOthersKept) {
    WriteWholeFile(Path(), "[Others]\nRunCounter=3\n");
    const std::string ended = std::to_string(EndedProcessId());
    // The parent serves as another process that is still running, so its file may be in the middle
    // of a write.
    const std::string alive = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    struct Row {
        std::string name;
        bool removed;
    };
    const std::vector<Row> rows = {
        {"Tapewise.ini.new-" + ended + "-0", true},
        {"Tapewise.ini.new-" + ended + "-17", true},
        {"Tapewise.ini.new-" + alive + "-0", false},  // a running writer's
        {"Tapewise.ini.new-" + self + "-0", false},   // this process's own
        {"Tapewise.ini.new-" + ended + "-", false},   // not a temporary's name
        {"Tapewise.ini.new-" + ended + "-1x", false},
        {"Tapewise.ini.new--0", false},
        {"Other.ini.new-" + ended + "-0", false},  // another file's
        {"Tapewise.ini.new-" + ended + "-0.wav", false},
    };
    for (const Row& row : rows) WriteWholeFile(dir_.File(row.name), "partial");
    // A folder of that form is not a temporary this code made.
    const std::string folder = dir_.File("Tapewise.ini.new-" + ended + "-5");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

    // The result counts removed files: the two rows ending in -0 and -17 that carry the ended id.
    // The folder matches the name form but is neither counted nor deleted.
    EXPECT_EQ(RemoveStaleTemporaries(Path()), 2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::filesystem::exists(dir_.File(row.name)), !row.removed);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(ReadWholeFile(Path()), "[Others]\nRunCounter=3\n");
    // A directory that does not exist is not an error, there is just nothing to remove.
    EXPECT_EQ(RemoveStaleTemporaries(dir_.File("missing/Tapewise.ini")), 0);
}
