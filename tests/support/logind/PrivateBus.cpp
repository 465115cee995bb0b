/*
 * Launches a dbus-daemon under a configuration written just for it and learns its address from its
 * standard output. Start looks for the program, writes the file into the temporary folder, runs
 * the daemon and reads until the first full line, which becomes the address. A failing step
 * returns false; a daemon already launched then stays until Stop or the destructor ends it.
 */
#include "tests/support/logind/PrivateBus.h"

#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <csignal>

#include "tests/support/Wait.h"

namespace tw::test {

PrivateBus::~PrivateBus() { Stop(); }

void PrivateBus::Stop() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        // Asks the daemon to end first and kills it only when it outlasts the deadline; the second
        // wait lets QProcess collect the killed process.
        if (!daemon_.waitForFinished(test::ScaledMs(10000))) {
            daemon_.kill();
            daemon_.waitForFinished(test::ScaledMs(10000));
        }
    }
}

bool PrivateBus::Start(std::string& error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        error = "dbus-daemon is not installed";
        return false;
    }
    if (!dir_.isValid()) {
        error = "no temporary folder";
        return false;
    }
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        error = "cannot write " + config.toStdString();
        return false;
    }
    file.write(
        QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:dir=%1</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n"
            "    <allow own=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n")
            .arg(dir_.path())
            .toUtf8());
    // Closing flushes the text to the file, which must happen before the daemon reads it.
    file.close();

    daemon_.setProgram(program);
    // Without forking, the process QProcess tracks is the daemon itself, so Stop ends the right
    // one; the address goes to descriptor 1, standard output.
    daemon_.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // The daemon ends with the test process, even when that one crashes or is killed.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start();
    if (!daemon_.waitForStarted(test::ScaledMs(30000))) {
        error = "dbus-daemon did not start: " + daemon_.errorString().toStdString();
        return false;
    }
    // One deadline spans all reads: if unscaled and the first takes 4000 ms, the next may wait at
    // most 26000 ms.
    const QDeadlineTimer deadline(test::ScaledDeadline(std::chrono::milliseconds(30000)).count());
    QByteArray output;
    while (!output.contains('\n')) {
        if (deadline.hasExpired() || !daemon_.waitForReadyRead(int(deadline.remainingTime()))) {
            error =
                "dbus-daemon printed no address: " + daemon_.readAllStandardError().toStdString();
            return false;
        }
        output += daemon_.readAllStandardOutput();
    }
    address_ = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
    return !address_.isEmpty();
}

}  // namespace tw::test
