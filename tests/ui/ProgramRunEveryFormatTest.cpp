// Every format tag the codec manager offers, recorded by the program as a user records it (a
// named format on the command line, the built-in test input, a one-second timed recording),
// in both file types: a WAV file whose header tells the length of what it holds, and a
// headerless file that holds the bare stream. Then the fmt chunks another program (ffmpeg's
// WAV writer) writes, saved as named formats: they record, or, where a format cannot be
// recorded, the user reads one message that names it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstring>

#include "platform/codec/CodecManager.h"
#include "tests/support/program/ProgramRunSupport.h"

namespace {

using tw::codec::CodecManager;
using tw::codec::FormatRecord;
using tw::test::ProbeFile;

enum class FileType { Wav, Raw };

struct TagCase {
    std::uint16_t tag;
    FileType type;
};

void PrintTo(const TagCase& c, std::ostream* os) {
    *os << "tag " << c.tag << (c.type == FileType::Wav ? " wav" : " raw");
}

std::vector<TagCase> AllTags() {
    std::vector<TagCase> out;
    for (const auto& t : CodecManager::Instance().Tags())
        for (FileType type : {FileType::Wav, FileType::Raw}) out.push_back({t.tag, type});
    return out;
}

// The format of a tag a user takes: nearest 44,100 Hz stereo, then 128 kbit/s.
FormatRecord Pick(std::uint16_t tag) {
    const auto formats = CodecManager::Instance().Formats(tag);
    FormatRecord best{};
    long bestScore = 0;
    for (const auto& r : formats) {
        const auto f = r.Fields();
        long score = -std::labs(long(f.sampleRate) - 44100) * 100000 +
                     (f.channels == 2 ? 50000 : 0) + (f.bitsPerSample == 16 ? 20000 : 0) -
                     std::labs(long(f.avgBytesPerSec) - 16000) / 10;
        if (best.byteCount == 0 || score > bestScore) {
            best = r;
            bestScore = score;
        }
    }
    return best;
}

// The raw form ffmpeg reads a headerless file of this tag in (its -f and options); empty
// where the bare stream describes itself, nothing where ffmpeg has no reader for it.
std::optional<QStringList> RawReader(std::uint16_t tag, const tw::codec::FormatFields& f) {
    const QStringList shape = {"-ar", QString::number(f.sampleRate), "-ac",
                               QString::number(f.channels)};
    switch (tag) {
        case 0x55:    // MPEG Layer-3
        case 0x50:    // MPEG Layer-2
        case 0x2000:  // AC-3
            return QStringList{};
        case 1:
            return QStringList{"-f", f.bitsPerSample == 8 ? "u8" : "s16le"} + shape;
        case 6:
            return QStringList{"-f", "alaw"} + shape;
        case 7:
            return QStringList{"-f", "mulaw"} + shape;
        default:
            return std::nullopt;
    }
}

// Seconds of audio ffmpeg decodes from the file (read with `reader` options in front).
double DecodedSeconds(const QString& path, const QStringList& reader = {}) {
    QProcess decode;
    decode.setStandardInputFile(QProcess::nullDevice());
    decode.start("ffmpeg",
                 QStringList{"-nostdin", "-v", "error"} + reader +
                     QStringList{"-i", path, "-f", "s16le", "-ac", "1", "-ar", "8000", "-"});
    if (!decode.waitForFinished(tw::test::kProgramDeadlineMs) || decode.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg: " << decode.readAllStandardError().toStdString();
        return -1;
    }
    return decode.readAllStandardOutput().size() / 16000.0;
}

class ProgramRunEveryTag : public tw::test::ProgramRunFixture,
                           public ::testing::WithParamInterface<TagCase> {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        if (HasFatalFailure()) return;
        OnOffscreen();
    }
};

TEST_P(ProgramRunEveryTag, RecordsAFileAPlayerReadsAtItsTrueLength) {
    const TagCase c = GetParam();
    const FormatRecord format = Pick(c.tag);
    ASSERT_GT(format.byteCount, 0u);
    const auto f = format.Fields();
    std::string description;
    CodecManager::Instance().Describe(format.View(), description);
    SCOPED_TRACE(description);
    SaveNamedFormat("Every tag", format);
    const bool wav = c.type == FileType::Wav;
    if (!wav) WriteSettings("[FileFormat]\nFileExtension=1\n");
    const QString name = wav ? "take.wav" : "take.raw";
    Start({"/AR", "/P", "1", "/AX", "/OFILE", Path(name), "/OFFORM", "Every tag"});
    ASSERT_EQ(Finish(), 0) << stderr_.toStdString();
    ASSERT_TRUE(QFile::exists(Path(name)))
        << QDir(dir_.path()).entryList().join(", ").toStdString();
    const qint64 size = QFileInfo(Path(name)).size();

    if (wav) {
        const auto probe = ProbeFile(Path(name));
        ASSERT_TRUE(probe.has_value()) << "ffprobe cannot read the file";
        EXPECT_EQ(probe->formatName, "wav");
        EXPECT_EQ(probe->sampleRate, int(f.sampleRate));
        EXPECT_EQ(probe->channels, int(f.channels));
        EXPECT_EQ(tw::test::DecodeProblems(Path(name)), "");
        // Stopped on the first tick after more than one whole second; the header's length
        // (ffprobe's duration) and the decoded packets agree.
        EXPECT_GT(probe->seconds, 1.0);
        EXPECT_LT(probe->seconds, 8.0);
        EXPECT_NEAR(probe->seconds, DecodedSeconds(Path(name)), 0.25)
            << "the header's length against the decoded audio";
        return;
    }
    // Headerless: the bare stream, as many bytes as the format makes in that time.
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4);
    EXPECT_NE(head, QByteArray("RIFF")) << "a headerless file has no RIFF header";
    EXPECT_GE(double(size), f.avgBytesPerSec * 0.9);
    EXPECT_LE(double(size), f.avgBytesPerSec * 8.0);
    const auto reader = RawReader(c.tag, f);
    if (!reader) return;  // no reader for the bare stream of this codec
    const double seconds = DecodedSeconds(Path(name), *reader);
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 8.0);
}

std::string TagCaseName(const ::testing::TestParamInfo<TagCase>& info) {
    char text[32];
    std::snprintf(text, sizeof text, "Tag%04X%s", unsigned(info.param.tag),
                  info.param.type == FileType::Wav ? "Wav" : "Raw");
    return text;
}

INSTANTIATE_TEST_SUITE_P(Offered, ProgramRunEveryTag, ::testing::ValuesIn(AllTags()), TagCaseName);

// ---- fmt chunks written by ffmpeg ----------------------------------------------------------

struct OutsideCase {
    const char* codec;     // ffmpeg's encoder
    const char* expected;  // what ffprobe reads back; nullptr: the program refuses it
    const char* named;     // the format's name in the refusal
};

void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.codec; }

class ProgramRunOutsideRecord : public tw::test::ProgramRunFixture,
                                public ::testing::WithParamInterface<OutsideCase> {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        if (HasFatalFailure()) return;
        WithoutDisplay();  // its messages go to standard error
    }

    // The fmt chunk of a WAV file ffmpeg writes with this encoder.
    std::optional<FormatRecord> FfmpegFmtChunk(const char* codec) {
        const QString wav = Path("outside.wav");
        QProcess make;
        make.setStandardInputFile(QProcess::nullDevice());
        make.start("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2", "-c:a",
                              codec, "-y", wav});
        if (!make.waitForFinished(tw::test::kProgramDeadlineMs) || make.exitCode() != 0) {
            ADD_FAILURE() << "ffmpeg: " << make.readAllStandardError().toStdString();
            return std::nullopt;
        }
        QFile file(wav);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray bytes = file.readAll();
        for (qsizetype pos = 12; pos + 8 <= bytes.size();) {
            std::uint32_t size = 0;
            std::memcpy(&size, bytes.constData() + pos + 4, 4);
            if (bytes.mid(pos, 4) == "fmt ") {
                if (size < 18 || size > tw::codec::kFormatRecordMax ||
                    pos + 8 + size > bytes.size())
                    return std::nullopt;
                FormatRecord r;
                std::memcpy(r.bytes.data(), bytes.constData() + pos + 8, size);
                r.byteCount = size;
                return r;
            }
            pos += 8 + size + (size & 1);
        }
        return std::nullopt;
    }
};

TEST_P(ProgramRunOutsideRecord, RecordsOrSaysOnceWhyNot) {
    const OutsideCase c = GetParam();
    const auto record = FfmpegFmtChunk(c.codec);
    ASSERT_TRUE(record.has_value()) << "no fmt chunk in ffmpeg's file";
    SaveNamedFormat("From ffmpeg", *record);
    Start({"/AR", "/P", "1", "/AX", "/OFILE", Path("take.wav"), "/OFFORM", "From ffmpeg"});
    const int status = Finish();
    if (!c.expected) {
        EXPECT_NE(status, 0) << "a format that cannot be recorded is no success";
        EXPECT_FALSE(QFile::exists(Path("take.wav")));
        EXPECT_EQ(stderr_.count("cannot be recorded"), 1) << "stderr: " << stderr_.toStdString();
        EXPECT_TRUE(stderr_.contains(c.named)) << stderr_.toStdString();
        return;
    }
    ASSERT_EQ(status, 0) << stderr_.toStdString();
    const auto probe = ProbeFile(Path("take.wav"));
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->codecName, c.expected);
    EXPECT_EQ(probe->sampleRate, 44100);
    EXPECT_EQ(probe->channels, 2);
    EXPECT_GT(probe->seconds, 1.0);
    EXPECT_LT(probe->seconds, 8.0);
    EXPECT_EQ(tw::test::DecodeProblems(Path("take.wav")), "");
    EXPECT_NEAR(probe->seconds, DecodedSeconds(Path("take.wav")), 0.25);
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, ProgramRunOutsideRecord,
                         ::testing::Values(OutsideCase{"adpcm_ima_wav", "adpcm_ima_wav", ""},
                                           OutsideCase{"adpcm_ms", "adpcm_ms", ""},
                                           OutsideCase{"flac", nullptr, "FLAC"}),
                         [](const ::testing::TestParamInfo<OutsideCase>& info) {
                             return std::string(info.param.codec);
                         });

}  // namespace
