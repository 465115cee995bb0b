// What starting with a format costs: for every format tag of the codec manager, the CPU time
// of a whole windowless timed recording of the program (/AR /P 1 /AX with the format named on
// the command line, the built-in test input, offscreen), and the time the "Sound Selection"
// window takes to open at that format in a fresh process (nothing cached yet).
//   format-start-bench PATH/TO/tapewise [ROUNDS]   (default 3; the median is printed)
//   format-start-bench --dialog NAME [OUT.png]     (one chooser open, at a named format)
// The program and its settings file live in a temporary folder, the named formats under a
// temporary XDG_CONFIG_HOME.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codec/CodecDialogs.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/NamedFormats.h"
#include "platform/codec/qt/SoundSelectionDialog.h"

namespace {

using tw::codec::FormatRecord;

// The format of a tag a user would take: closest to 44,100 Hz stereo, then 128 kbit/s.
FormatRecord Pick(const std::vector<FormatRecord>& formats) {
    FormatRecord best = formats.front();
    long bestScore = 0;
    bool first = true;
    for (const auto& r : formats) {
        const auto f = r.Fields();
        long score = -std::labs(static_cast<long>(f.sampleRate) - 44100) * 100000;
        score += f.channels == 2 ? 50000 : 0;
        score += f.bitsPerSample == 16 ? 20000 : 0;
        score -= std::labs(static_cast<long>(f.avgBytesPerSec) - 16000) / 10;
        if (first || score > bestScore) {
            best = r;
            bestScore = score;
            first = false;
        }
    }
    return best;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// CPU seconds (user + system) of one run of `program` with `args`, or -1 on failure.
double RunCpuSeconds(const std::string& program, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// Child mode: opens the chooser at the named format and prints the milliseconds it took;
// with a picture path it also saves the window there, for checking it by eye.
int DialogMode(int argc, char** argv, const char* name, const char* picture) {
    QApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    tw::codec::FormatChooseRequest request;
    request.name = name;
    tw::codec::SoundSelectionDialog dialog(request);
    dialog.show();
    QApplication::processEvents();
    std::printf("%.1f\n", timer.nsecsElapsed() / 1e6);
    if (picture && !dialog.grab().save(QString::fromLocal8Bit(picture))) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--dialog")
        return DialogMode(argc, argv, argv[2], argc == 4 ? argv[3] : nullptr);
    if (argc < 2) {
        std::fprintf(stderr, "usage: format-start-bench PATH/TO/tapewise [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QString program = dir.filePath("tapewise");
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), program)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    QDir().mkpath(dir.filePath("config/tapewise"));
    setenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit().constData(), 1);
    setenv("TAPEWISE_TEST_INPUT", "tone", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tw::codec::NamedFormats named(dir.filePath("config/tapewise/formats.ini").toStdString());

    auto& manager = tw::codec::CodecManager::Instance();
    std::printf("%-28s %-34s %10s %10s\n", "tag", "format", "start CPU s", "window ms");
    for (const auto& tag : manager.Tags()) {
        const auto formats = manager.Formats(tag.tag);
        if (formats.empty()) continue;
        const FormatRecord format = Pick(formats);
        const std::string name = "bench " + std::to_string(tag.tag);
        if (!named.Save(name, format)) return 1;
        std::string description;
        manager.Describe(format.View(), description);
        std::vector<double> cpu;
        std::vector<double> window;
        for (int i = 0; i < rounds; ++i) {
            const QString out = dir.filePath("take *n.wav");
            cpu.push_back(RunCpuSeconds(
                program.toStdString(),
                {"/AR", "/P", "1", "/AX", "/OFILE", out.toStdString(), "/OFFORM", name}));
            QProcess child;
            child.start(QString::fromLocal8Bit(argv[0]),
                        {"--dialog", QString::fromStdString(name)});
            child.waitForFinished(120000);
            window.push_back(child.readAllStandardOutput().trimmed().toDouble());
            for (const QString& f : QDir(dir.path()).entryList({"take *"}, QDir::Files))
                QFile::remove(dir.filePath(f));
        }
        std::printf("%-28.28s %-34.34s %10.3f %10.1f\n", tag.name.c_str(), description.c_str(),
                    Median(cpu), Median(window));
        std::fflush(stdout);
    }
    return 0;
}
