// The main window when a recording cannot start: a format the conversion stream refuses when
// it opens, and a file that cannot be created. Each failure shows one message,
// leaves no file and puts the window back to "ready", and the next Record records.

#include <QLineEdit>
#include <QRegularExpression>
#include <filesystem>
#include <string>

#include "platform/codec/CodecManager.h"
#include "platform/codec/NamedFormats.h"
#include "tests/ui/RecorderDlgFixture.h"

namespace tw::test {
namespace {

using Dlg = CRecorderDlg;

// Plain PCM with three channels: a usable format record, which the format services take as
// stored (PCM is its own capture format), but the conversion stream handles mono and stereo
// only, so it refuses the format when the recording's stream opens.
codec::FormatRecord ThreeChannelPcm() { return codec::MakePcmRecord(44100, 3, 16); }

class RecorderDlgFailuresTest : public RecorderDlgTest {
protected:
    // No take file of any kind in the folder (the test-created file is gone, too).
    bool NoTakeLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            if (entry.path().filename().string().rfind("take", 0) == 0) return false;
        }
        return true;
    }

    void ExpectReady(Dlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping() && Text(Dlg::kIdState) == "ready"; },
                              "the stop to finish in the state \"ready\""))
            << Text(Dlg::kIdState).toStdString();
        EXPECT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
        EXPECT_EQ(dlg.windowTitle(), "Tapewise 1.51");
    }

    // A normal recording of at least two seconds; its file's length by ffprobe.
    double RecordTwoSeconds(Dlg& dlg) {
        Click(Dlg::kIdRecord);
        EXPECT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 200; },
                              "2 s of recording time"));
        Click(Dlg::kIdStop);
        EXPECT_TRUE(WaitUntil([&] { return !dlg.Stopping() && Text(Dlg::kIdState) == "ready"; },
                              "the stop to finish in the state \"ready\""));
        return ProbeDurationSeconds(dlg.Location().ExpandedName());
    }
};

// A named format no encoder can record (three channels) is refused as the window takes it,
// with one message that names the format and why; nothing can be recorded in it, so no file
// is made, and a format chosen afterwards records.
TEST_F(RecorderDlgFailuresTest, AFormatThatCannotBeRecordedShowsOneMessageNamingItAndLeavesNoFile) {
    codec::NamedFormats named(Path("config/tapewise/formats.ini"));
    ASSERT_TRUE(named.Save("Three channels", ThreeChannelPcm()));
    Dlg& dlg = Make({"/OFFORM", "Three channels", "/OFILE", Path("take.wav")});
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Count() >= 1; }, "a message box")) << "no message";
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    EXPECT_FALSE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    const auto shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Tapewise - acmFormatSuggest");
    EXPECT_NE(shown[0].text.find("\"PCM, 44,100 Hz, 16 Bit, 3 Channels\" cannot be recorded"),
              std::string::npos)
        << shown[0].text;
    EXPECT_NE(shown[0].text.find("only mono and stereo"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(NoTakeLeft());

    // A format the stream takes: the next Record records, and no second message came.
    const auto adpcm = codec::CodecManager::Instance().Formats(0x11);
    ASSERT_FALSE(adpcm.empty());
    codecDialogs_.choice = adpcm.front();
    codecDialogs_.choiceName = "adpcm";
    dlg.ChooseFormat();
    ASSERT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    EXPECT_GT(RecordTwoSeconds(dlg), 1.5);
    EXPECT_EQ(boxes_.Count(), 1u);
}

TEST_F(RecorderDlgFailuresTest, AFileInAMissingFolderShowsOneMessageAndTheNextRecordWorks) {
    const std::string missing = Path("missing/take.wav");
    Dlg& dlg = Make({"/OFFORM", "CD quality", "/OFILE", missing});
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));

    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Count() >= 1; }, "a message box")) << "no message";
    ExpectReady(dlg);
    const auto shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(missing), std::string::npos) << shown[0].text;
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
    EXPECT_TRUE(NoTakeLeft());

    // The same template again: the same single message, still nothing written.
    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Count() >= 2; }, "a second message box"));
    ExpectReady(dlg);
    EXPECT_EQ(boxes_.Count(), 2u);

    // A name in the test folder: the next Record records.
    auto* name = qobject_cast<QLineEdit*>(dlg.Control(Dlg::kIdFileName));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(Path("take.wav")));
    EXPECT_GT(RecordTwoSeconds(dlg), 1.5);
    EXPECT_TRUE(std::filesystem::exists(Path("take.wav")));
    EXPECT_EQ(boxes_.Count(), 2u);
}

}  // namespace
}  // namespace tw::test
