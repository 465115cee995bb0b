/*
 * Checks files and programs itself before handing them to Qt, so that a failure carries a precise
 * error number and the system's text. Open() makes a URL of its target, parsed from a link or
 * built from the bytes of a path, checks local files and passes the URL to the desktop. Start()
 * finds the executable in PATH or at the given path and launches it detached. Failed system calls
 * in both go through FileFailure(), which maps errno to the shell error numbers.
 */
#include "platform/shell/DesktopShell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tw {
namespace {

ShellResult Failure(int code, std::string reason) { return {false, code, std::move(reason)}; }

// The shell error for a failed stat() or access() of `path`.
ShellResult FileFailure(int error, const std::string& path) {
    std::string reason = std::strerror(error) + (": " + path);
    switch (error) {
        // ENOENT does not tell whether the file or a directory above it is missing, so the parent
        // decides: for /tmp/a/b.txt the result is file-not-found if /tmp/a is a directory,
        // otherwise path-not-found.
        case ENOENT: {
            const QString parent = QFileInfo(QString::fromStdString(path)).absolutePath();
            return Failure(QFileInfo(parent).isDir() ? kShellFileNotFound : kShellPathNotFound,
                           std::move(reason));
        }
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return Failure(kShellPathNotFound, std::move(reason));
        case EACCES:
        case EPERM:
            return Failure(kShellAccessDenied, std::move(reason));
        case ENOMEM:
            return Failure(kShellOutOfMemory, std::move(reason));
        default:
            return Failure(kShellOutOfResources, std::move(reason));
    }
}

// Asks only for existence and read permission, so a readable directory passes too. errno is read
// right after each call, before anything can overwrite it.
ShellResult CheckReadable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileFailure(errno, path);
    if (::access(path.c_str(), R_OK) != 0) return FileFailure(errno, path);
    return {};
}

bool HasScheme(const QString& target) {
    // The name must run unbroken from the start to the colon: "mailto:x" matches, "/tmp/a:b" does
    // not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(target).hasMatch();
}

}  // namespace

ShellResult DesktopShell::Open(const std::string& target) {
    if (target.empty()) return Failure(kShellFileNotFound, "Nothing to open: the name is empty");
    const QString text = QString::fromStdString(target);
    QUrl url;
    if (HasScheme(text)) {
        url = QUrl(text, QUrl::StrictMode);
        if (!url.isValid()) return Failure(kShellFileNotFound, "Not a valid link: " + target);
    } else {
        // A file name is bytes and need not be UTF-8: the link is made from the bytes, so
        // that every one of them reaches the program that opens it.
        std::string absolute = target;
        if (absolute.front() != '/') {
            // With a null buffer getcwd() allocates the result itself, hence the free() below,
            // which also accepts null.
            char* cwd = ::getcwd(nullptr, 0);
            if (cwd != nullptr) absolute = std::string(cwd) + "/" + absolute;
            std::free(cwd);
        }
        ShellResult file = CheckReadable(absolute);
        if (!file.ok) return file;
        url = QUrl::fromEncoded(
            "file://" + QByteArray::fromStdString(absolute).toPercentEncoding("/"),
            QUrl::StrictMode);
    }
    // Applies to file: links only: plain paths were checked above, and web or mail links have no
    // file to check.
    if (url.isLocalFile() && HasScheme(text)) {
        ShellResult file = CheckReadable(url.toLocalFile().toStdString());
        if (!file.ok) return file;
    }
    // The cast gives null both without an application object and with a console-only one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return Failure(kShellOutOfResources, "No desktop session to open " + target);
    if (!QDesktopServices::openUrl(url))
        return Failure(kShellNoAssociation, "No application is set up to open " + target);
    return {};
}

ShellResult DesktopShell::Start(const std::string& program,
                                const std::vector<std::string>& arguments) {
    if (program.empty()) return Failure(kShellFileNotFound, "No program given");
    const QString name = QString::fromStdString(program);
    QString path = name;
    // A slash makes the name a path: "mixer" is searched for in PATH, "./mixer" is not.
    if (!name.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            return Failure(kShellFileNotFound,
                           std::string(std::strerror(ENOENT)) + ": " + program + " (not in PATH)");
    } else {
        struct stat info {};
        if (::stat(program.c_str(), &info) != 0) return FileFailure(errno, program);
        // Execute permission on a directory means it may be entered, so access() alone would let
        // one through; EACCES is what executing it would give.
        if (S_ISDIR(info.st_mode)) return FileFailure(EACCES, program);
        if (::access(program.c_str(), X_OK) != 0) return FileFailure(errno, program);
    }

    QStringList args;
    args.reserve(static_cast<qsizetype>(arguments.size()));
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    QProcess process;
    process.setProgram(path);
    process.setArguments(args);
    // The program reads end of file at once instead of sharing this process's input.
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    // The member form is needed for the input setting above to apply; the detached program keeps
    // running when the QProcess object is destroyed.
    if (!process.startDetached(&pid))
        return Failure(kShellOutOfResources, process.errorString().toStdString() + ": " + program);
    return {};
}

}  // namespace tw
