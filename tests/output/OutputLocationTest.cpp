// The output location: file types, the overwrite rule, copy names and the test creation, with
// questions answered by a script.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "output/COutputLocation.h"
#include "output/FreeSpace.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "tests/output/OutputTestSupport.h"

namespace tw {
namespace {

using test::Instant;

// The eight rows run through every combination of the three flags with the file present, and the
// loop repeats each one with the file absent. With asking on and someone present the answer is
// Ask, whatever the overwrite flag says. An unattended run can't ask, so it moves the old file
// aside.
TEST(OverwriteRule, TheWholeTable) {
    using A = OverwriteAction;
    struct Case {
        bool asking, unattended, overwrite, exists;
        OverwriteAction action;
    };
    // The overwrite flag changes the result in one place only: asking off and unattended, where
    // true gives None and false gives MoveAside. With asking on, an unattended run still moves the
    // file aside even when overwrite is true.
    const Case cases[] = {
        {false, false, false, true, A::None},    {false, false, true, true, A::None},
        {false, true, true, true, A::None},      {false, true, false, true, A::MoveAside},
        {true, true, false, true, A::MoveAside}, {true, true, true, true, A::MoveAside},
        {true, false, false, true, A::Ask},      {true, false, true, true, A::Ask},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseOverwriteAction(c.asking, c.unattended, c.overwrite, c.exists), c.action)
            << c.asking << c.unattended << c.overwrite;
        // A file that does not exist needs nothing, whatever the flags.
        EXPECT_EQ(ChooseOverwriteAction(c.asking, c.unattended, c.overwrite, false), A::None);
    }
}

// Each test gets a fresh fixture, so queued answers, settings and files don't carry over.
// location_ is declared last and is therefore destroyed first, before the boxes, settings and
// command line it was attached to; keep that order when adding members.
class OutputLocationTest : public ::testing::Test {
protected:
    void SetUp() override { location_.Attach(boxes_, settings_, commandLine_); }

    // Replaces settings and command line together. Leaving out the second argument puts the
    // command line back to its defaults, so flags from an earlier call don't linger.
    void Use(const OutputLocationSettings& settings, const OutputCommandLine& commandLine = {}) {
        location_.SetSettings(settings);
        location_.SetCommandLine(commandLine);
    }

    test::TempDir dir_;
    ScriptedMessageBoxes boxes_;
    OutputLocationSettings settings_;
    OutputCommandLine commandLine_;
    COutputLocation location_;
};

// With fileExtension 0 the result is .wav whatever the format name; with 1 the format name
// decides, so MPEG Layer-3 gives .mp3 and GSM 6.10 gives .raw. Only a dot after the last slash
// counts as an extension: "/my.dir/rec" gains .wav, while "/rec/a.b.c" loses just ".c".
TEST_F(OutputLocationTest, FileTypeChoosesFilterAndExtension) {
    struct Case {
        std::int32_t fileExtension;
        const char* name;
        const char* formatName;
        const char* templ;
        const char* filter;
    };
    const Case cases[] = {
        {0, "rec.mp3", "PCM 44.100 kHz, 16 Bit, Stereo", "rec.wav", "Wave (*.wav)|*.wav"},
        {1, "rec.mp3", "MPEG Layer-3 128 kBit/s", "rec.mp3", "Mp3 (*.mp3)|*.mp3"},
        {1, "rec.wav", "MPEG Layer-3 128 kBit/s", "rec.mp3", "Mp3 (*.mp3)|*.mp3"},
        {1, "rec.wav", "GSM 6.10", "rec.raw", "RAW (*.raw)|*.raw"},
        {0, "MPEG Layer-3 rec", "MPEG Layer-3", "MPEG Layer-3 rec.wav", "Wave (*.wav)|*.wav"},
        {0, "rec", "PCM", "rec.wav", "Wave (*.wav)|*.wav"},
        {0, "/my.dir/rec", "PCM", "/my.dir/rec.wav", "Wave (*.wav)|*.wav"},
        {0, "/rec/out *d *t.raw", "PCM", "/rec/out *d *t.wav", "Wave (*.wav)|*.wav"},
        {0, "/rec/a.b.c", "PCM", "/rec/a.b.wav", "Wave (*.wav)|*.wav"},
    };
    for (const Case& c : cases) {
        OutputLocationSettings s;
        s.fileExtension = c.fileExtension;
        Use(s);
        // True is expected even for the row whose name stays "rec.mp3", so the return value does
        // not mean that the template changed.
        EXPECT_TRUE(location_.ApplyFileType(c.name, c.formatName, Instant()));
        EXPECT_EQ(location_.Template(), c.templ) << c.name;
        EXPECT_EQ(location_.DialogFilter(), c.filter) << c.name;
    }
}

// The fixed instant makes the expansion predictable: *d becomes 2010-02-22 and *t becomes 22-31-19
// with the default separators. The directory keeps its trailing slash, and a bare name has an
// empty one.
TEST_F(OutputLocationTest, ExpandGivesNameDirectoryAndLimit) {
    location_.SetTemplate(dir_.Path() + "/out *d *t.wav", Instant());
    EXPECT_EQ(location_.ExpandedName(), dir_.Path() + "/out 2010-02-22 22-31-19.wav");
    EXPECT_EQ(location_.Directory(), dir_.Path() + "/");
    EXPECT_EQ(location_.MaxFileSize(), kNoFileSizeLimit);
    EXPECT_GT(location_.FreeSpace(), 0u);

    location_.SetTemplate("bare.wav", Instant());
    EXPECT_EQ(location_.Directory(), "");
    EXPECT_GT(location_.FreeSpace(), 0u);  // the current directory

    location_.SetTemplate(dir_.File("missing/x.wav"), Instant());
    // A missing directory reports zero free space, yet the size limit stays at "no limit": the
    // zero must not turn into a limit of zero bytes.
    EXPECT_EQ(location_.FreeSpace(), 0u);
    EXPECT_EQ(location_.MaxFileSize(), kNoFileSizeLimit);
}

// The test creation leaves its file behind, so the expanded name exists once kReady is returned.
TEST_F(OutputLocationTest, NewFileIsTestCreatedWithoutQuestions) {
    location_.SetTemplate(dir_.File("new *d.wav"), Instant());
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kReady);
    EXPECT_TRUE(test::FileExists(dir_.File("new 2010-02-22.wav")));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(OutputLocationTest, AskingBeforeOverwritingYesTruncatesNoDeclines) {
    const std::string path = dir_.File("a.wav");
    test::WriteAll(path, {1, 2, 3, 4});
    location_.SetTemplate(path, Instant());

    // The answer has to be queued before the call that shows the box. After No the four bytes are
    // still there; after Yes the same path is cut to zero.
    boxes_.QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kDeclined);
    EXPECT_EQ(test::FileSizeOf(path), 4u);
    ASSERT_EQ(boxes_.Count(), 1u);
    const ShownBox box = boxes_.Shown()[0];
    EXPECT_EQ(box.caption, "Tapewise");
    EXPECT_EQ(box.text, "File " + path + " already exists, should it be overwritten?");
    EXPECT_EQ(box.icon, MsgIcon::Question);
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);

    boxes_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kReady);
    EXPECT_EQ(test::FileSizeOf(path), 0u);
}

TEST_F(OutputLocationTest, UnattendedRunMovesTheOldFileToTheFirstFreeCopyName) {
    // Asking is switched off and the run is unattended without overwrite, the one combination with
    // asking off that moves the file aside.
    OutputLocationSettings s;
    s.askForOverwrite = false;
    Use(s, OutputCommandLine{true, false});
    const std::string path = dir_.File("a.wav");
    test::WriteAll(path, {1});
    location_.SetTemplate(path, Instant());
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kReady);
    EXPECT_EQ(test::ReadAll(dir_.File("Copy (1) of a.wav")), (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(test::FileSizeOf(path), 0u);

    // The first run left an empty file at this path. Different contents, 1 and then 2, show which
    // file went where and that the first copy was not replaced.
    test::WriteAll(path, {2});
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kReady);
    EXPECT_EQ(test::ReadAll(dir_.File("Copy (1) of a.wav")), (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(test::ReadAll(dir_.File("Copy (2) of a.wav")), (std::vector<std::uint8_t>{2}));
    EXPECT_EQ(boxes_.Count(), 0u);

    // With /O the file is simply overwritten.
    Use(s, OutputCommandLine{true, true});
    test::WriteAll(path, {3});
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kReady);
    // Copy (3) would be the next free name, so its absence shows that nothing was moved.
    EXPECT_FALSE(test::FileExists(dir_.File("Copy (3) of a.wav")));
    EXPECT_EQ(test::FileSizeOf(path), 0u);
}

// With 1 and 3 taken the result is 2: the search fills the gap instead of counting on from the
// highest number. take.wav itself never exists here, so only the copy names matter.
TEST(CopyName, FirstFreeNumberInTheSameDirectory) {
    test::TempDir dir;
    EXPECT_EQ(CopyName(dir.File("take.wav")), dir.File("Copy (1) of take.wav"));
    test::WriteAll(dir.File("Copy (1) of take.wav"), {});
    test::WriteAll(dir.File("Copy (3) of take.wav"), {});
    EXPECT_EQ(CopyName(dir.File("take.wav")), dir.File("Copy (2) of take.wav"));
    EXPECT_EQ(CopyName("bare"), "Copy (1) of bare");
}

TEST_F(OutputLocationTest, MissingDirectoryFailsTheTestCreationWithTheReason) {
    location_.SetTemplate(dir_.File("missing/take.wav"), Instant());
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kCannotCreate);
    // Exactly one box appears, and it only reports, so no answer is queued for it.
    ASSERT_EQ(boxes_.Count(), 1u);
    const ShownBox box = boxes_.Shown()[0];
    EXPECT_EQ(box.caption, "Tapewise");
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_EQ(box.text, "Could not create the file \"" + dir_.File("missing/take.wav") +
                            "\" (No such file or directory).");
}

TEST_F(OutputLocationTest, SlashInASeparatorIsRefusedBeforeAnythingIsCreated) {
    for (const auto& [dateSep, timeSep] : {std::pair<std::string, std::string>{"/", "-"},
                                           std::pair<std::string, std::string>{"-", "a/b"}}) {
        OutputLocationSettings s;
        s.dateSep = dateSep;
        s.timeSep = timeSep;
        Use(s);
        // Each pass expects exactly one box, so the one from the pass before must go first.
        boxes_.Clear();
        // The directories the separators would make exist: the name is still refused.
        ASSERT_EQ(::mkdir(dir_.File("2010").c_str(), 0777) == 0 || errno == EEXIST, true);
        location_.SetTemplate(dir_.File("*d *t.wav"), Instant());
        EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kCannotCreate);
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_NE(boxes_.Shown()[0].text.find("separator"), std::string::npos);
        // The message has to name the expanded file, not the template with its *d and *t.
        EXPECT_NE(boxes_.Shown()[0].text.find(location_.ExpandedName()), std::string::npos);
    }
    // A NUL cannot be part of a Linux path at all.
    Use(OutputLocationSettings{});
    boxes_.Clear();
    // The explicit length 7 keeps the NUL and what follows it; built from the literal alone, the
    // string would end after "a".
    location_.SetTemplate(dir_.File(std::string("a\0b.wav", 7)), Instant());
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kCannotCreate);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_NE(boxes_.Shown()[0].text.find("NUL"), std::string::npos);
    // A system call reads the path only up to the NUL, so a name passed on unchecked would have
    // created "a".
    EXPECT_FALSE(test::FileExists(dir_.File("a")));

    // A "/" in the template itself is a directory, as typed.
    Use(OutputLocationSettings{});
    ASSERT_EQ(::mkdir(dir_.File("sub").c_str(), 0777), 0);
    location_.SetTemplate(dir_.File("sub/*d.wav"), Instant());
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kReady);
}

// A read-only mount refuses creation even for root, whom directory permission bits would not stop.
// Where mounting isn't possible the test is skipped.
TEST_F(OutputLocationTest, ReadOnlyDirectoryFailsTheTestCreation) {
    test::TmpfsMount readOnly(64 * 1024, true);
    if (!readOnly.IsMounted())
        GTEST_SKIP() << "cannot mount a read-only tmpfs: " << readOnly.Error();
    location_.SetTemplate(readOnly.File("take.wav"), Instant());
    EXPECT_EQ(location_.PrepareForRecording(), COutputLocation::kCannotCreate);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_NE(boxes_.Shown()[0].text.find("Read-only file system"), std::string::npos);
}

}  // namespace
}  // namespace tw
