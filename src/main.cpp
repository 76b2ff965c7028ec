// SPDX-License-Identifier: MIT
#include "Version.h"
#include "files/UnsavedFiles.h"
#include "model/PolygonColVar.h"
#include "platform/EndSignals.h"
#include "platform/WaylandTeardown.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "ui/CommandLine.h"
#include "ui/UnsavedOutline.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The arguments in UTF-8. On Windows they come from the wide command line: the narrow argv
// has been through the ANSI code page, which loses what it cannot show and maps some
// characters to look-alikes (a full-width hyphen to "-").
std::vector<std::string> commandLineArguments(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i)
        arguments.push_back(QString::fromWCharArray(wide[i]).toStdString());
    LocalFree(wide);
    return arguments;
#else
    return {argv, argv + argc};
#endif
}

// Windows has no man pages; the README is installed beside the program there.
std::string usageText()
{
    const std::string line = "Usage: quorvane [PICTURE] [OUTLINE] | --help | --version: opens the "
                             "collision outline editor, with a picture and a collision file when "
                             "given (see ";
#ifdef Q_OS_WIN
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    const QString folder = QFileInfo(QString::fromWCharArray(path.data(), int(length))).path();
    return line + QDir::toNativeSeparators(folder + QStringLiteral("/README.txt")).toStdString()
           + ").";
#else
    return line + "quorvane(1)).";
#endif
}

const std::string usage = usageText();

// The stream to answer on. quorvane.exe is a windowed program: started from cmd or PowerShell
// it has no standard output or error unless they were redirected, and answers in its parent's
// console. Only for an answer: attached while its windows are open, it would end with the
// console's Ctrl+C.
std::FILE *answerStream(std::FILE *stream)
{
#ifdef Q_OS_WIN
    const DWORD which = stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    if (GetFileType(GetStdHandle(which)) != FILE_TYPE_UNKNOWN)
        return stream;
    // Wine attaches a windowed program to its parent's console already.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return stream;
    // The C streams were set up without a console; freopen of CONOUT$ fails under Wine.
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return stream;
    const int descriptor = _open_osfhandle(intptr_t(console), _O_TEXT);
    std::FILE *opened = descriptor < 0 ? nullptr : _fdopen(descriptor, "w");
    return opened ? opened : stream;
#else
    return stream;
#endif
}

// The two answers packagers and man pages expect, which win over anything else given. Answered
// before anything of Qt starts, so they work without a display.
const char *commandLineAnswer(const std::vector<std::string> &arguments)
{
    static const std::string version = std::string("quorvane ") + QuorvaneVersion;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--")
            break;
        if (argument == "--version")
            return version.c_str();
        if (argument == "--help")
            return usage.c_str();
    }
    return nullptr;
}

// A full disk or a closed pipe behind `quorvane --version > file` is an error, not success.
int printLine(std::FILE *out, const char *line)
{
    if (std::fputs(line, out) < 0 || std::fputc('\n', out) == EOF || std::fflush(out) != 0) {
        std::fprintf(stderr, "quorvane: cannot write to the standard output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

// The program's own path as it was started, quoted for a shell where it needs to be.
std::string programPathForShell(const std::vector<std::string> &arguments)
{
    const std::string_view path = !arguments.empty() && !arguments[0].empty()
                                      ? std::string_view(arguments[0])
                                      : std::string_view("quorvane");
    if (path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789_-+./:@%,=")
        == std::string_view::npos)
        return std::string(path);
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
}

// Qt aborts with a stack of platform-plugin messages when there is no display; say instead
// what to do. A local X display ":N" is checked for its socket; others are left to Qt.
bool displayLooksReachable()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    // Windows and macOS always have their one display.
    return true;
#else
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return false;
    if (!display.startsWith(u':'))
        return true;
    const QString number = display.mid(1).section(u'.', 0, 0);
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + number);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    if (const char *answer = commandLineAnswer(arguments))
        return printLine(answerStream(stdout), answer);
    const CommandLine line = readCommandLine(arguments);
    if (!line.fault.empty()) {
        std::fprintf(answerStream(stderr), "quorvane: %s\n%s\n", line.fault.c_str(), usage.c_str());
        return 2;
    }
    if (!displayLooksReachable()) {
        std::fprintf(stderr,
                     "quorvane: no display to open its windows on.\n"
                     "Run it on a desktop, or without one under a virtual X server:\n"
                     "    xvfb-run -a %s\n",
                     programPathForShell(arguments).c_str());
        return 1;
    }
    // Qt sees only its own options: a file named like one of them, after "--", stays a file.
    std::vector<char *> qtArguments{argc > 0 ? argv[0] : const_cast<char *>("quorvane")};
    for (const std::string &argument : line.forQt)
        qtArguments.push_back(const_cast<char *>(argument.c_str()));
    int qtCount = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    QApplication app(qtCount, qtArguments.data());
    setUpApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.quorvane"));
    QObject::connect(&ProgramEnd::notifier(), &ProgramEnd::requested, &app, &QCoreApplication::quit);
    // A picture named on the command line is decoded while the windows come up.
    CommandLineFiles files(line.files);

    int status;
    {
        frmMain mainWindow;
        UnsavedOutline unsaved(PolygonColVar::Outline, unsavedFolder(),
                               [&mainWindow] { return mainWindow.pictureFile(); });
        // Asked to end by the system, the program ends as Exit ends it, keeping what is unsaved.
        EndSignals endSignals([] { Form::EndProgram(); });
        mainWindow.show();
        // Once the windows are up, so that a failure's message has them to stand over.
        QMetaObject::invokeMethod(
            &mainWindow, [&mainWindow, &files] { files.open(mainWindow); }, Qt::QueuedConnection);
        // Once the windows are up: decoding and sending the icon would delay them by 10 ms.
        QMetaObject::invokeMethod(
            &app,
            [] {
                QIcon icon;
                for (int size : {16, 32, 48, 64, 128})
                    icon.addFile(QStringLiteral(":/icons/quorvane-%1.png").arg(size));
                QApplication::setWindowIcon(icon);
            },
            Qt::QueuedConnection);
        status = app.exec();
    }
    endNowOnWayland(status);
    return status;
}
