/*
 * Drives the sound selection and driver settings dialogs without a user, by setting combo box
 * indexes, clicking buttons and calling accept. A test fills the fixture's FormatChooseRequest,
 * opens a dialog on it, and then checks the widgets, the request that accept has updated, and the
 * named-format file. Names must be saved before the dialog is built, because it fills its name
 * list on opening. Where a call blocks in a modal loop, a zero timer queued beforehand gives the
 * answer. The expected records come from the codec manager's own list through Find, or are
 * assembled byte by byte when the list cannot hold them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <set>

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecSettings.h"
#include "platform/codec/NamedFormats.h"
#include "platform/codec/qt/DriverSettingsDialog.h"
#include "platform/codec/qt/QtCodecDialogs.h"
#include "platform/codec/qt/SoundSelectionDialog.h"
#include "platform/profile/HexRecord.h"
#include "tests/support/TempDir.h"

// Lets GoogleTest print readable text when a QString comparison fails. It stands outside the
// namespaces because the lookup goes by the argument's type, and QString is a global class.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tw::codec {
namespace {

// Returns the first listed match, so a format with several bit rates needs avgBytes to be
// definite; 0 accepts any rate. The value is in bytes: 16000 means 128 kBit/s.
FormatRecord Find(std::uint16_t tag, std::uint32_t rate, std::uint16_t channels,
                  std::uint32_t avgBytes = 0) {
    for (const auto& r : CodecManager::Instance().Formats(tag)) {
        const auto f = r.Fields();
        if (f.sampleRate == rate && f.channels == channels &&
            (avgBytes == 0 || f.avgBytesPerSec == avgBytes))
            return r;
    }
    // A miss fails the test but does not end it; the caller goes on with an empty record.
    ADD_FAILURE() << "no format";
    return {};
}

// Gives each test its own folder and request, so names saved by one test do not show up in
// another.
class SoundSelection : public ::testing::Test {
protected:
    SoundSelection() {
        request.namedFormatsPath = dir.File("tapewise/formats.ini");
        // The folder has to exist before a test saves its first name there.
        std::filesystem::create_directories(dir.path() / "tapewise");
    }
    // Reads the texts as displayed, in list order, including any mark added to a name. CurrentName
    // gives the plain name instead.
    std::vector<QString> Names(SoundSelectionDialog& d) {
        std::vector<QString> out;
        for (int i = 0; i < d.NameBox()->count(); ++i) out.push_back(d.NameBox()->itemText(i));
        return out;
    }
    test::TempDir dir;
    FormatChooseRequest request;
};

TEST_F(SoundSelection, OpensAtTheNamedFormat) {
    const FormatRecord mp3 = Find(0x55, 44100, 2, 16000);
    ASSERT_TRUE(NamedFormats(request.namedFormatsPath).Save("Music", mp3));
    request.name = "Music";
    // A decoy that differs from the named format in tag, rate and channels. With startAtFormat
    // false the dialog must follow the name, so finding the MP3 record below shows which of the
    // two won.
    request.format = Find(0x11, 8000, 1);
    request.startAtFormat = false;
    SoundSelectionDialog dialog(request);
    EXPECT_EQ(dialog.windowTitle(), "Sound Selection");
    EXPECT_EQ(dialog.CurrentName(), "Music");
    EXPECT_EQ(dialog.TagBox()->currentText(), "MPEG Layer-3");
    ASSERT_TRUE(dialog.CurrentFormat());
    EXPECT_TRUE(*dialog.CurrentFormat() == mp3);
    EXPECT_TRUE(dialog.FormatBox()->currentText().startsWith("128 kBit/s, 44,100 Hz, Stereo"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The decoy in the request is replaced only if accept writes the selection back.
    EXPECT_TRUE(request.format == mp3);
    EXPECT_EQ(request.name, "Music");
}

// The counterpart to opening by name: with startAtFormat set the record decides. The untitled
// entry shows a text of its own but stands for the empty name, and that empty name is what the
// request gets back.
TEST_F(SoundSelection, OpensAtTheRecordWithoutAName) {
    const FormatRecord ima = Find(0x11, 22050, 1);
    request.format = ima;
    request.startAtFormat = true;
    SoundSelectionDialog dialog(request);
    EXPECT_EQ(dialog.CurrentName(), "");
    EXPECT_EQ(dialog.NameBox()->currentText(), "[untitled]");
    EXPECT_EQ(dialog.TagBox()->currentText(), "IMA ADPCM");
    ASSERT_TRUE(dialog.CurrentFormat());
    EXPECT_TRUE(*dialog.CurrentFormat() == ima);
    // The untitled entry is no stored name, so there is nothing to remove.
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
    dialog.accept();
    EXPECT_TRUE(request.format == ima);
    EXPECT_EQ(request.name, "");
}

TEST_F(SoundSelection, SaveAsAndRemoveUpdateTheNamedFormatFile) {
    request.format = Find(0x31, 8000, 1);
    request.startAtFormat = true;
    SoundSelectionDialog dialog(request);
    // No file has been written yet, so these names are the built-in ones behind the untitled
    // entry.
    EXPECT_EQ(Names(dialog),
              (std::vector<QString>{"[untitled]", "CD quality", "Radio quality", "Phone quality"}));
    // Replaces the question for a name, which would otherwise wait for a user. The blanks around
    // the name must be trimmed before it is stored.
    dialog.SetNamePrompt([](QWidget*, const QString&) { return QString("  Voice mail "); });
    dialog.SaveAsButton()->click();
    EXPECT_EQ(dialog.CurrentName(), "Voice mail");
    const std::string text = test::ReadWholeFile(request.namedFormatsPath);
    EXPECT_NE(text.find("[WaveFormats]"), std::string::npos);
    const FormatRecord gsm = Find(0x31, 8000, 1);
    // The file holds the record as hex text, limited to the bytes in use rather than the whole
    // array.
    EXPECT_NE(text.find("Voice mail=" + EncodeHexRecord(gsm.bytes.data(), gsm.byteCount)),
              std::string::npos)
        << text;

    // Remove a built-in name and the new one.
    dialog.NameBox()->setCurrentIndex(dialog.NameBox()->findText("CD quality"));
    // Built-in names can be removed as well, although no entry was ever saved for them.
    ASSERT_TRUE(dialog.RemoveButton()->isEnabled());
    dialog.RemoveButton()->click();
    dialog.NameBox()->setCurrentIndex(dialog.NameBox()->findText("Voice mail"));
    dialog.RemoveButton()->click();
    EXPECT_EQ(Names(dialog),
              (std::vector<QString>{"[untitled]", "Radio quality", "Phone quality"}));
    // A new reader on the same path shows that the removals reached the file and not just the
    // dialog's list. For a built-in name this means the file has to record its absence.
    NamedFormats named(request.namedFormatsPath);
    EXPECT_FALSE(named.ReadBytes("Voice mail"));
    EXPECT_FALSE(named.ReadBytes("CD quality"));

    // Cancelling the name question saves nothing.
    dialog.SetNamePrompt([](QWidget*, const QString&) { return std::optional<QString>(); });
    dialog.SaveAsButton()->click();
    // The untitled entry and the two names left after the removals.
    EXPECT_EQ(Names(dialog).size(), 3u);
}

// Runs the chooser the way a program calls it, blocking until the dialog is answered, and checks
// how the answer maps to a result code.
TEST_F(SoundSelection, ModalChooserAnswersOkOrCancelled) {
    QtCodecDialogs dialogs;
    request.format = Find(6, 8000, 1);
    request.startAtFormat = true;
    auto answer = [](bool ok) {
        // ChooseFormat does not return while the dialog is open, so the answer has to be queued
        // first. The timer fires inside the dialog's own event loop, when the dialog is the active
        // modal widget.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ok ? dialog->accept() : dialog->reject();
        });
    };
    // Cancelling comes first, and the same request is then used again for OK.
    answer(false);
    EXPECT_EQ(dialogs.ChooseFormat(request), kErrCanceled);
    answer(true);
    EXPECT_EQ(dialogs.ChooseFormat(request), kOk);
    EXPECT_TRUE(request.format == Find(6, 8000, 1));
}

TEST_F(SoundSelection, OnlyRecordableFormatsAreListedWhenAsked) {
    request.onlyRecordable = true;
    int deviceQuestions = 0;
    // Stands in for a device that records 8,000 Hz mono only. It is asked about the capture
    // format, not the compressed one, and counts how often.
    request.canRecord = [&](const FormatRecord& capture) {
        ++deviceQuestions;
        return capture.Fields().sampleRate == 8000 && capture.Fields().channels == 1;
    };
    SoundSelectionDialog dialog(request);
    ASSERT_GT(dialog.TagBox()->count(), 0);
    for (int t = 0; t < dialog.TagBox()->count(); ++t) {
        // Choosing a tag refills the format box, so the count below is read after the change. Each
        // tag still listed must have at least one format left.
        dialog.TagBox()->setCurrentIndex(t);
        ASSERT_GT(dialog.FormatBox()->count(), 0);
        for (int i = 0; i < dialog.FormatBox()->count(); ++i) {
            dialog.FormatBox()->setCurrentIndex(i);
            const auto f = dialog.CurrentFormat()->Fields();
            EXPECT_EQ(f.sampleRate, 8000u);
            EXPECT_EQ(f.channels, 1);
        }
    }
    EXPECT_EQ(Names(dialog), (std::vector<QString>{"[untitled]"}))
        << "no built-in name records at 8,000 Hz mono";
    // Picking a format by hand leaves the name untitled.
    EXPECT_EQ(dialog.CurrentName(), "");
    // The count covers opening the dialog and the whole walk above. The limit of 36 fails a dialog
    // that asks the device again for every entry it shows.
    EXPECT_LE(deviceQuestions, 9 * 2 * 2) << "one question per capture format";
}

TEST_F(SoundSelection, DriverSettingsAreStoredForTheNextStream) {
    // An empty configuration folder, so the first dialog shows defaults and the user's own
    // settings are neither read nor changed.
    test::TempDir home;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    {
        // The block destroys the first dialog before the setting is read back, so the later checks
        // depend on what was stored and not on a live widget.
        DriverSettingsDialog dialog("libmp3lame", "MPEG Layer-3");
        ASSERT_TRUE(dialog.HasOptions());
        // Fields are looked up by the encoder's option name. The cast gives null if the option is
        // missing or is not shown as a check box.
        auto* joint = qobject_cast<QCheckBox*>(dialog.Field("joint_stereo"));
        ASSERT_NE(joint, nullptr);
        EXPECT_TRUE(joint->isChecked()) << "LAME's default";
        joint->setChecked(false);
        // Nothing that would make the frames vary in size is offered.
        EXPECT_EQ(dialog.Field("vbr_quality"), nullptr);
        EXPECT_EQ(dialog.Field("abr"), nullptr);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(CodecSettings::Instance().Value("libmp3lame", "joint_stereo"), 0);
    // A second dialog must start from the stored value instead of the encoder's default.
    DriverSettingsDialog again("libmp3lame", "MPEG Layer-3");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(again.Field("joint_stereo"))->isChecked());
    EXPECT_FALSE(DriverSettingsDialog("adpcm_ima_wav", "IMA ADPCM").HasOptions());
    // A variable that was not set is removed again rather than left as an empty string.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tw::codec

namespace tw::codec {
namespace {

// Writes the seven header fields little-endian without gaps, at offsets 0, 2, 4, 8, 12, 14 and 16.
// The last field, the count of extra bytes, is 0. Tag 0xF1AC becomes AC F1. Nothing is checked, so
// records that no encoder accepts can be made.
FormatRecord RecordWithHeader(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                              std::uint32_t avg, std::uint16_t align, std::uint16_t bits) {
    FormatRecord r;
    const std::uint32_t values[] = {tag, channels, rate, avg, align, bits, 0};
    const int sizes[] = {2, 2, 4, 4, 2, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 7; ++i)
        for (int b = 0; b < sizes[i]; ++b) r.bytes[at++] = std::uint8_t(values[i] >> (8 * b));
    r.byteCount = kFormatHeaderBytes;
    return r;
}

// A stored name falls into one of two groups: its record can be matched to a listed format and
// opens as that format, or it stays visible with a mark and a reason. The test follows both, then
// removes the unusable names.
TEST_F(SoundSelection, NamesThatCannotBeRecordedAreListedMarkedAndCanBeRemoved) {
    NamedFormats named(request.namedFormatsPath);
    // Stored by another program: FLAC, and an MPEG bit rate that does not exist.
    ASSERT_TRUE(named.Save("Lossless", RecordWithHeader(0xF1AC, 2, 44100, 0, 4, 16)));
    // 12500 bytes per second are 100 kBit/s, the rate named in the problem text below.
    ASSERT_TRUE(named.Save("Odd MP3", RecordWithHeader(0x55, 2, 44100, 12500, 1152, 0)));
    // Stored by an older build, with a byte rate worked out another way: still usable.
    FormatRecord olderIma = Find(0x11, 22050, 1);
    // Byte 8 is the lowest byte of the average byte rate. Flipping one bit moves the rate by 16,
    // so the saved record is certain to differ from the listed one.
    olderIma.bytes[8] ^= 0x10;
    ASSERT_TRUE(named.Save("Older IMA", olderIma));
    request.name = "Older IMA";
    SoundSelectionDialog dialog(request);
    EXPECT_EQ(Names(dialog),
              (std::vector<QString>{"[untitled]", "CD quality", "Radio quality", "Phone quality",
                                    "Lossless  (cannot be recorded)",
                                    "Odd MP3  (cannot be recorded)", "Older IMA"}));
    EXPECT_EQ(dialog.CurrentName(), "Older IMA");
    ASSERT_TRUE(dialog.CurrentFormat());
    EXPECT_TRUE(*dialog.CurrentFormat() == Find(0x11, 22050, 1)) << "the encoder's own record";
    EXPECT_EQ(dialog.CurrentProblem(), "");

    // The search goes by item data, which holds the plain name; the displayed text carries the
    // mark and would not match.
    dialog.NameBox()->setCurrentIndex(dialog.NameBox()->findData(QString("Odd MP3")));
    EXPECT_EQ(dialog.CurrentName(), "Odd MP3");
    EXPECT_TRUE(dialog.CurrentProblem().contains("MPEG Layer-3, 100 kBit/s, 44,100 Hz, Stereo"))
        << dialog.CurrentProblem().toStdString();
    EXPECT_TRUE(dialog.NameBox()
                    ->itemData(dialog.NameBox()->currentIndex(), Qt::ToolTipRole)
                    .toString()
                    .contains("no bit rate of 100 kBit/s"));
    // OK does not take it: it says why and stays open.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->reject();
    });
    dialog.accept();
    // The refusal must leave the request as it was, still with the name it was opened with.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(request.name, "Older IMA");

    ASSERT_TRUE(dialog.RemoveButton()->isEnabled());
    dialog.RemoveButton()->click();
    // Looked up again by name, because removing an entry shifts the indexes after it.
    dialog.NameBox()->setCurrentIndex(dialog.NameBox()->findData(QString("Lossless")));
    EXPECT_TRUE(dialog.CurrentProblem().contains("FLAC"));
    dialog.RemoveButton()->click();
    EXPECT_EQ(Names(dialog), (std::vector<QString>{"[untitled]", "CD quality", "Radio quality",
                                                   "Phone quality", "Older IMA"}));
    // This reader was created before the dialog, so its lookups must see changes made to the file
    // since then.
    EXPECT_FALSE(named.ReadBytes("Odd MP3"));
    EXPECT_FALSE(named.ReadBytes("Lossless"));
}

TEST_F(SoundSelection, LongListsOpenAtCdRateStereo128AndAreGroupedByRate) {
    // An IMA record at 8,000 Hz, so the preselected MPEG entries below cannot come from the
    // request.
    request.format = Find(0x11, 8000, 1);
    request.startAtFormat = true;
    SoundSelectionDialog dialog(request);
    for (const char* tagName : {"MPEG Layer-3", "MPEG Layer-2"}) {
        SCOPED_TRACE(tagName);
        const int index = dialog.TagBox()->findText(tagName);
        ASSERT_GE(index, 0);
        dialog.TagBox()->setCurrentIndex(index);
        EXPECT_TRUE(dialog.FormatBox()->currentText().startsWith("128 kBit/s, 44,100 Hz, Stereo"))
            << dialog.FormatBox()->currentText().toStdString();
        // 44,100 Hz first, stereo before mono, rising bit rates; each rate and channel count
        // one run.
        std::vector<std::pair<std::uint32_t, int>> groups;
        std::uint32_t lastRate = 0;
        for (int i = 0; i < dialog.FormatBox()->count(); ++i) {
            dialog.FormatBox()->setCurrentIndex(i);
            const auto f = dialog.CurrentFormat()->Fields();
            // A group is added whenever rate or channel count changes from the entry before, even
            // if the same pair has occurred earlier.
            if (groups.empty() || groups.back() != std::make_pair(f.sampleRate, int(f.channels))) {
                groups.emplace_back(f.sampleRate, f.channels);
                // Bit rates rise only within a group, so the comparison starts over with each new
                // one.
                lastRate = 0;
            }
            // Strictly greater, so two entries with the same byte rate in one group fail too.
            EXPECT_GT(f.avgBytesPerSec, lastRate);
            lastRate = f.avgBytesPerSec;
        }
        // Must stop the test here, since the next lines index the first two groups.
        ASSERT_GE(groups.size(), 2u);
        EXPECT_EQ(groups[0], std::make_pair(44100u, 2));
        EXPECT_EQ(groups[1], std::make_pair(44100u, 1));
        // The set drops repeats. Runs of 44,100 stereo, 44,100 mono and 44,100 stereo again would
        // give three groups but two distinct pairs, which reveals a split group.
        std::set<std::pair<std::uint32_t, int>> distinct(groups.begin(), groups.end());
        EXPECT_EQ(distinct.size(), groups.size()) << "each group in one run";
    }
}

}  // namespace
}  // namespace tw::codec
