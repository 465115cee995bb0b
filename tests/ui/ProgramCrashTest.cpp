// The program killed outright (SIGKILL: a power cut or a crash, no chance to close the file)
// at random moments of an unattended recording with the header brought up to date every
// second (ClosePeriod=1). Whatever the moment, the file left behind must be readable, decode
// without an error, and have a header that describes everything on disk except at most the
// last second of audio, and never more than there is.
//
// The moments come from a seeded generator; the seed is printed, and TAPEWISE_CRASH_SEED=N
// repeats a run's moments. A third of them are uniform over the first seconds after the file
// appears (before the first flush, between flushes, around them), a third fall shortly after
// the file grew by a pass's audio, where the flush that follows each write is due, and a third
// catch the file holding audio its header does not describe yet (the write done, its flush
// not): the moment the header lags most.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/program/ProgramRunSupport.h"

namespace {

using tw::test::ProgramRunFixture;

constexpr int kKillsPerFormat = 10;
constexpr qint64 kUniformFromMs = 200;
constexpr qint64 kUniformToMs = 4500;
constexpr qint64 kAfterGrowthUpToMs = 100;
constexpr qint64 kInFlushTriesMs = 3000;

std::uint32_t U32(const QByteArray& bytes, qint64 at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
}

std::uint16_t U16(const QByteArray& bytes, qint64 at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// The RIFF WAVE header of a file as it lies on disk, read up to the start of its data chunk.
struct HeaderOnDisk {
    std::string problem;  // empty when the header could be read
    qint64 fileBytes = 0;
    std::uint32_t riffSize = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t avgBytesPerSec = 0;
    bool hasFact = false;
    std::uint32_t factSamples = 0;
    qint64 dataOffset = 0;  // first byte of audio
    std::uint32_t dataSize = 0;

    qint64 DataOnDisk() const { return fileBytes - dataOffset; }
};

HeaderOnDisk ReadHeader(const QString& path) {
    HeaderOnDisk h;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        h.problem = "cannot open";
        return h;
    }
    // The header's chunks come first; the audio behind them is only counted.
    const QByteArray bytes = file.read(4096);
    h.fileBytes = file.size();
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") {
        h.problem = "no RIFF WAVE header";
        return h;
    }
    h.riffSize = U32(bytes, 4);
    bool hasFormat = false;
    for (qint64 at = 12;;) {
        if (at + 8 > bytes.size()) {
            h.problem = "no data chunk";
            return h;
        }
        const QByteArray id = bytes.mid(at, 4);
        const std::uint32_t size = U32(bytes, at + 4);
        if (id == "data") {
            h.dataOffset = at + 8;
            h.dataSize = size;
            if (h.dataOffset > h.fileBytes) h.problem = "data chunk head cut off";
            break;
        }
        if (at + 8 + static_cast<qint64>(size) > bytes.size()) {
            h.problem = "chunk " + id.toStdString() + " runs past the end";
            return h;
        }
        if (id == "fmt " && size >= 16) {
            hasFormat = true;
            h.formatTag = U16(bytes, at + 8);
            h.channels = U16(bytes, at + 10);
            h.sampleRate = U32(bytes, at + 12);
            h.avgBytesPerSec = U32(bytes, at + 16);
        }
        if (id == "fact" && size >= 4) {
            h.hasFact = true;
            h.factSamples = U32(bytes, at + 8);
        }
        at += 8 + size;
    }
    if (!hasFormat || h.avgBytesPerSec == 0) h.problem = "no usable fmt chunk before the data";
    return h;
}

qint64 FileBytes(const QString& path) {
    struct stat info {};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_size : -1;
}

std::uint64_t SeedFromEnvironment() {
    if (const char* text = std::getenv("TAPEWISE_CRASH_SEED"); text != nullptr && *text != 0)
        return std::strtoull(text, nullptr, 0);
    return std::random_device{}();
}

struct CrashCase {
    const char* name;
    bool mp3;  // else "CD quality" PCM
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

class ProgramCrash : public ProgramRunFixture, public ::testing::WithParamInterface<CrashCase> {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        if (HasFatalFailure()) return;
        // As a timer or cron starts it: no display at all, the run without a window.
        WithoutDisplay();
        if (GetParam().mp3) {
            const auto mp3 = tw::test::Mp3Record();
            ASSERT_TRUE(mp3.has_value()) << "no MPEG Layer-3 128 kBit/s 44,100 Hz stereo format";
            formatName_ = "Test MP3 128";
            SaveNamedFormat(formatName_, *mp3);
            expectedTag_ = 0x55;
            expectedCodec_ = "mp3";
            expectedAvgBytesPerSec_ = 16000;
        }
    }

    // When a run is killed, counted from the moment its file appeared.
    enum class Kind {
        Uniform,      // `delayMs` after the file appeared
        AfterGrowth,  // `delayMs` after the `growths`-th growth of the file the test sees (a
                      // large write may show as two)
        InFlush,      // once it grew `growths` times, as soon as it holds audio its header does
                      // not describe yet (a write whose flush has not finished)
    };
    struct Moment {
        Kind kind = Kind::Uniform;
        qint64 delayMs = 0;
        int growths = 0;
    };

    // Starts a run, waits for its file, then for the moment and kills it; a fatal failure when
    // the run did not get there.
    void RunAndKill(const QString& file, const Moment& moment, qint64& killedAtMs) {
        WriteSettings("[Others]\nClosePeriod=1\n");
        Start({"/AR", "/P", "3600", "/AX", "/OFILE", file, "/OFFORM", formatName_});
        QElapsedTimer clock;
        clock.start();
        // The file appears with its header written in one piece (it exists empty for a
        // moment before, from the test creation of its name).
        caughtInFlush_ = false;
        qint64 size = 0;
        while ((size = FileBytes(file)) <= 0) {
            ASSERT_LT(clock.elapsed(), tw::test::kProgramDeadlineMs) << "no file appeared";
            ASSERT_FALSE(run_.waitForFinished(2)) << run_.readAllStandardError().toStdString();
        }
        QElapsedTimer sinceAppearance;
        sinceAppearance.start();
        QElapsedTimer sinceMark = sinceAppearance;
        if (moment.kind != Kind::Uniform) {
            qint64 grownAtMs = -1;
            for (int seen = 0;;) {
                ASSERT_LT(sinceAppearance.elapsed(), tw::test::kProgramDeadlineMs)
                    << "the file stopped growing";
                if (seen >= moment.growths) {
                    if (grownAtMs < 0) grownAtMs = sinceAppearance.elapsed();
                    if (moment.kind == Kind::AfterGrowth) break;
                    const HeaderOnDisk h = ReadHeader(file);
                    if (h.problem.empty() && h.DataOnDisk() > static_cast<qint64>(h.dataSize)) {
                        caughtInFlush_ = true;
                        break;
                    }
                    // Flushes too quick to catch: killed a few passes later all the same.
                    if (sinceAppearance.elapsed() - grownAtMs > kInFlushTriesMs) break;
                }
                ASSERT_FALSE(run_.waitForFinished(1)) << run_.readAllStandardError().toStdString();
                const qint64 now = FileBytes(file);
                if (now > size) ++seen;
                size = std::max(size, now);
            }
            sinceMark.start();
        }
        const qint64 remaining = moment.delayMs - sinceMark.elapsed();
        if (remaining > 0) {
            ASSERT_FALSE(run_.waitForFinished(static_cast<int>(remaining)))
                << "ended before it was killed: " << run_.readAllStandardError().toStdString();
        }
        ASSERT_EQ(::kill(static_cast<pid_t>(run_.processId()), SIGKILL), 0);
        killedAtMs = sinceAppearance.elapsed();
        ASSERT_TRUE(run_.waitForFinished(tw::test::ScaledMs(10000)));
        EXPECT_EQ(run_.exitStatus(), QProcess::CrashExit);
    }

    // Checks one file the killed run left; the audio on disk its header does not describe,
    // in milliseconds at the format's average byte rate.
    double CheckFile(const QString& path) {
        SCOPED_TRACE(path.toStdString());
        const HeaderOnDisk h = ReadHeader(path);
        EXPECT_EQ(h.problem, "");
        if (!h.problem.empty()) return 0;
        EXPECT_EQ(h.formatTag, expectedTag_);
        EXPECT_EQ(h.channels, 2);
        EXPECT_EQ(h.sampleRate, 44100u);
        EXPECT_EQ(h.avgBytesPerSec, expectedAvgBytesPerSec_);

        // Never more than the file holds, and everything but the last second of audio.
        const qint64 undescribed = h.DataOnDisk() - static_cast<qint64>(h.dataSize);
        EXPECT_GE(h.DataOnDisk(), 0);
        EXPECT_GE(undescribed, 0) << "the header claims " << h.dataSize << " bytes of data, "
                                  << h.DataOnDisk() << " are on disk";
        EXPECT_LE(undescribed, static_cast<qint64>(h.avgBytesPerSec))
            << "the header describes " << h.dataSize << " of " << h.DataOnDisk()
            << " bytes of data";
        // The RIFF size covers the chunks up to the end of the data the header describes.
        EXPECT_EQ(static_cast<qint64>(h.riffSize) + 8, h.dataOffset + h.dataSize);
        if (h.hasFact) {
            // the sample count of the described data, to the sample
            const double samples =
                static_cast<double>(h.dataSize) / h.avgBytesPerSec * h.sampleRate;
            EXPECT_NEAR(static_cast<double>(h.factSamples), samples, 1.0)
                << "fact chunk's sample count for " << h.dataSize << " bytes of data";
        }

        const auto probe = tw::test::ProbeFile(path);
        EXPECT_TRUE(probe.has_value()) << "ffprobe cannot read it";
        if (probe) {
            EXPECT_EQ(probe->formatName, "wav");
            EXPECT_EQ(probe->codecName.toStdString(), expectedCodec_);
            EXPECT_EQ(probe->sampleRate, 44100);
            EXPECT_EQ(probe->channels, 2);
            // A file killed before its first audio holds the header alone, which has no length
            // to give; with audio on disk there is one.
            if (h.DataOnDisk() > 0) {
                EXPECT_GT(probe->seconds, 0.0);
            }
            if (h.dataSize > 0) {
                EXPECT_NEAR(probe->seconds, static_cast<double>(h.dataSize) / h.avgBytesPerSec,
                            0.1);
            }
        }
        EXPECT_EQ(tw::test::DecodeProblems(path).toStdString(), "");
        return 1000.0 * static_cast<double>(std::max<qint64>(undescribed, 0)) / h.avgBytesPerSec;
    }

    bool caughtInFlush_ = false;  // the last InFlush kill found the header behind the data
    QString formatName_ = "CD quality";
    std::uint16_t expectedTag_ = 1;
    std::string expectedCodec_ = "pcm_s16le";
    std::uint32_t expectedAvgBytesPerSec_ = 176400;
};

TEST_P(ProgramCrash, AKillAtAnyMomentLeavesAReadableFileDescribedUpToItsLastSecond) {
    const std::uint64_t seed = SeedFromEnvironment();
    RecordProperty("seed", std::to_string(seed));
    std::cout << "[ crash    ] " << GetParam().name << ": TAPEWISE_CRASH_SEED=" << seed
              << std::endl;
    SCOPED_TRACE("TAPEWISE_CRASH_SEED=" + std::to_string(seed));
    // the formats' moments differ for one seed
    std::seed_seq mixed{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                        GetParam().mp3 ? 1u : 0u};
    std::mt19937_64 random(mixed);
    std::uniform_int_distribution<qint64> uniformMs(kUniformFromMs, kUniformToMs);
    std::uniform_int_distribution<int> growths(1, 4);
    std::uniform_int_distribution<qint64> afterGrowthMs(0, kAfterGrowthUpToMs);

    double worstMs = 0;
    for (int kill = 0; kill < kKillsPerFormat; ++kill) {
        Moment moment;
        moment.kind = static_cast<Kind>(kill % 3);
        std::ostringstream what;
        what << "kill " << kill << ": ";
        switch (moment.kind) {
            case Kind::Uniform:
                moment.delayMs = uniformMs(random);
                what << moment.delayMs << " ms after the file appeared";
                break;
            case Kind::AfterGrowth:
                moment.growths = growths(random);
                moment.delayMs = afterGrowthMs(random);
                what << moment.delayMs << " ms after growth " << moment.growths;
                break;
            case Kind::InFlush:
                moment.growths = growths(random);
                what << "in the flush after growth " << moment.growths;
                break;
        }
        SCOPED_TRACE(what.str());

        const QString folder = Path(QString("run%1").arg(kill));
        ASSERT_TRUE(QDir().mkpath(folder));
        qint64 killedAtMs = 0;
        RunAndKill(QDir(folder).filePath("take.wav"), moment, killedAtMs);
        if (HasFatalFailure()) return;

        // every file the run left
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList{"take.wav"});
        double undescribedMs = 0;
        for (const QString& name : left)
            undescribedMs = std::max(undescribedMs, CheckFile(QDir(folder).filePath(name)));
        worstMs = std::max(worstMs, undescribedMs);
        std::cout << "[ crash    ] " << what.str() << ", killed " << killedAtMs
                  << " ms after the file appeared, " << FileBytes(QDir(folder).filePath("take.wav"))
                  << " bytes, undescribed " << undescribedMs << " ms" << std::endl;
    }
    std::cout << "[ crash    ] " << GetParam().name << ": worst undescribed " << worstMs << " ms"
              << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Format, ProgramCrash,
                         ::testing::Values(CrashCase{"Wav", false}, CrashCase{"Mp3InWav", true}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
