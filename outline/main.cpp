// SPDX-License-Identifier: MIT
// quorvane-outline: checks, renders and exports collision files from the command line.
// Exit status: 0 success, 1 problems found (check), 2 bad usage, unreadable input or output
// that cannot be written.
#include "Arguments.h"
#include "CheckOutput.h"
#include "Export.h"
#include "Inputs.h"
#include "NativeName.h"
#include "OutlineCheck.h"
#include "OwnDisplay.h"
#include "Render.h"
#include "StandardStreams.h"

#include "toolkit/Application.h"
#include "platform/ToolkitError.h"
#include "Version.h"

#include <quorvane/collision_reader.hpp>

#include <QApplication>
#include <QStringList>

#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif
#include <exception>
#include <memory>
#include <optional>

namespace {

constexpr int Success = 0;
constexpr int ProblemsFound = 1;
constexpr int Failure = 2;

int fail(const QString &message)
{
    printError(message);
    return Failure;
}

quorvane::CollisionResult readOutline(const NativeName &file)
{
    const QByteArray bytes = readCollisionBytes(file);
    return quorvane::parse_collision(bytes.constData(), size_t(bytes.size()));
}

std::vector<OutlinePoint> points(const quorvane::CollisionResult &outline)
{
    std::vector<OutlinePoint> list;
    list.reserve(outline.vertices.size());
    for (quorvane::Vertex v : outline.vertices)
        list.push_back({v.x, v.y});
    return list;
}

std::optional<PictureSize> pictureOption(const Command &command)
{
    if (!command.has("image"))
        return std::nullopt;
    if (command.value("image") == "-")
        throw UsageError{QStringLiteral("--image takes a picture file, not standard input"), command.name};
    return pictureSize(command.value("image"));
}

int check(const Command &command)
{
    size_t limit = 20;
    if (command.has("max-crossings")) {
        const auto number = wholeNumber(command.text("max-crossings"), 1, 1'000'000);
        if (!number)
            throw UsageError{QStringLiteral("--max-crossings takes a whole number from 1 to 1000000"), command.name};
        limit = size_t(*number);
    }
    const std::optional<PictureSize> size = pictureOption(command);
    const QString file = displayName(command.files[0]);
    const bool json = command.has("json");
    const quorvane::CollisionResult outline = readOutline(command.files[0]);
    if (!outline) {
        writeStandardOutput(json ? formatErrorJson(file, *outline.error) : formatErrorText(file, *outline.error));
        return ProblemsFound;
    }
    const std::vector<OutlinePoint> vertices = points(outline);
    const OutlineReport report = checkOutline(vertices, size, limit);
    writeStandardOutput(json ? checkJson(file, report, vertices) : checkText(file, report, vertices));
    return report.problems() == 0 ? Success : ProblemsFound;
}

// The outline for render and export, where a malformed file is input that cannot be used.
quorvane::CollisionResult usableOutline(const NativeName &file)
{
    quorvane::CollisionResult outline = readOutline(file);
    if (!outline)
        throw Unusable{QStringLiteral("%1: %2").arg(displayName(file), QString::fromStdString(outline.error->what()))};
    return outline;
}

int render(const Command &command)
{
    const quorvane::CollisionResult outline = usableOutline(command.files[0]);
    std::vector<Vertex> vertices;
    for (quorvane::Vertex v : outline.vertices)
        vertices.push_back({v.x, v.y});
    const QImage image = renderOutline(loadPicture(command.files[1]), vertices);
    const NativeName &out = command.files[2];
    if (out == "-") {
        try {
            writeStandardOutput(pngFile(image));
        } catch (const ToolkitError &error) {
            return fail(QStringLiteral("cannot write %1: %2").arg(displayName(out), QString::fromUtf8(error.what())));
        }
        return Success;
    }
    const QtFileName path(out);
    try {
        savePng(image, path.path());
    } catch (const ToolkitError &error) {
        // The save names the path it was given, which may be a stand-in for the user's.
        QString cause = QString::fromUtf8(error.what());
        if (const QString named = path.path() + QStringLiteral(": "); cause.startsWith(named))
            cause.remove(0, named.size());
        return fail(QStringLiteral("cannot write %1: %2").arg(displayName(out), cause));
    }
    return Success;
}

Decimal decimalOption(const Command &command, const QString &text, const QString &refusal, bool signMeant)
{
    const auto number = parseDecimal(text.toStdString());
    if (!number || text.startsWith(QLatin1Char('+')) || (!signMeant && text.startsWith(QLatin1Char('-'))))
        throw UsageError{refusal, command.name};
    return *number;
}

int exportCommand(const Command &command)
{
    if (!command.has("to"))
        throw UsageError{QStringLiteral("export needs --to json, svg, csv or godot"), command.name};
    const auto format = exportFormatNamed(command.text("to").toStdString());
    if (!format)
        throw UsageError{QStringLiteral("--to takes json, svg, csv or godot, not '%1'").arg(command.text("to")), command.name};
    Placement placement;
    placement.flipY = command.has("flip-y");
    if (command.has("origin")) {
        const QString refusal = QStringLiteral("--origin takes X,Y, two decimal numbers such as 32,-16.5");
        const QStringList parts = command.text("origin").split(QLatin1Char(','));
        if (parts.size() != 2)
            throw UsageError{refusal, command.name};
        placement.originX = decimalOption(command, parts[0], refusal, true);
        placement.originY = decimalOption(command, parts[1], refusal, true);
    }
    if (command.has("scale")) {
        placement.scale = decimalOption(command, command.text("scale"),
                                        QStringLiteral("--scale takes a positive decimal number such as 0.01"), false);
        if (placement.scale.nanos <= 0)
            throw UsageError{QStringLiteral("--scale takes a positive decimal number such as 0.01, not 0"), command.name};
    }
    const std::optional<PictureSize> size = pictureOption(command);
    const quorvane::CollisionResult outline = usableOutline(command.files[0]);
    writeStandardOutput(QByteArray::fromStdString(exportOutline(points(outline), *format, placement, size)));
    return Success;
}

bool needsPictures(const Command &command)
{
    return command.name == QLatin1String("render") || command.has("image");
}

int run(const QList<NativeName> &arguments, char *argv0)
{
    switch (request(arguments)) {
    case Request::Help:
        writeStandardOutput(helpText());
        return Success;
    case Request::Version:
        writeStandardOutput(QByteArray("quorvane-outline ") + QuorvaneVersion + '\n');
        return Success;
    case Request::Run:
        break;
    }
    const Command command = parseCommand(arguments);

    // Pictures go through the program's own loader and canvas, which need an application of
    // the tool's own, never the desktop's. What the tool has to say it says itself: Qt's notes
    // (a missing runtime folder, say) would only clutter a script's log.
    std::unique_ptr<QApplication> application;
    if (needsPictures(command)) {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg || type == QtCriticalMsg)
                printError(message);
        });
        useOwnDisplay();
        static int qtArgc = 1;
        static char *qtArgv[] = {argv0, nullptr};
        application = std::make_unique<QApplication>(qtArgc, qtArgv);
        setUpApplication();
    }
    if (command.name == QLatin1String("check"))
        return check(command);
    if (command.name == QLatin1String("render"))
        return render(command);
    return exportCommand(command);
}

} // namespace

int main(int argc, char *argv[])
{
    guardStandardStreams();
#ifdef Q_OS_WIN
    // The same bytes on every system: a collision file read from standard input keeps its
    // CR LF, and what is exported through a redirection is what a file export writes; the
    // messages end their lines as everywhere else, which every Windows console takes.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    int status = Failure;
    bool reported = true;
    try {
        status = run(nativeArguments(argc, argv), argv[0]);
    } catch (const UsageError &error) {
        reported = printError(QStringLiteral("%1\n%2\nTry 'quorvane-outline --help'.").arg(error.message, usageLine(error.command)));
    } catch (const Unusable &error) {
        reported = printError(error.message);
    } catch (const OutputError &error) {
        reported = printError(error.message);
    } catch (const std::exception &error) {
        // No memory, or a failure the commands above do not word: a message, never an abort.
        reported = printError(QString::fromUtf8(error.what()));
    }
    if (const auto failure = closeStandardOutput()) {
        // Reported once: a write that failed during the command fails here again.
        if (status != Failure)
            reported = printError(*failure);
        status = Failure;
    }
    if (!closeStandardError() || !reported)
        status = Failure;
    return status;
}
