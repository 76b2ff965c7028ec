// SPDX-License-Identifier: MIT
// quorvane-outline: checks, renders and exports collision files from the command line.
// Exit status: 0 success, 1 problems found (check), 2 bad usage or unreadable input.
#include "CheckOutput.h"
#include "Export.h"
#include "OutlineCheck.h"
#include "Render.h"

#include "files/PictureLoader.h"
#include "toolkit/Application.h"
#include "platform/ToolkitError.h"
#include "Version.h"

#include <quorvane/collision_reader.hpp>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif
#include <memory>
#include <optional>

namespace {

constexpr int Success = 0;
constexpr int ProblemsFound = 1;
constexpr int Failure = 2;

constexpr const char *Usage = R"(Usage: quorvane-outline COMMAND FILE [OPTIONS]

Checks, renders and exports a collision file written by Quorvane.

Commands:
  check FILE [--image PICTURE] [--json] [--max-crossings N]
      Checks the file's form, and the outline for what a physics engine refuses:
      vertices still at (0, 0), repeated consecutive vertices, fewer than three
      distinct vertices, edges that cross, touch or overlap, and with --image
      vertices outside the picture. Prints the winding, the area and the
      bounding box too. --json prints one JSON object instead of text.
      --max-crossings lists at most N pairs of edges that meet (default 20).
  render FILE PICTURE OUT.png
      Draws the outline over the picture as Quorvane's canvas shows it, and
      writes that as a PNG.
  export FILE --to json|svg|csv|godot [--origin X,Y] [--flip-y] [--scale S]
              [--image PICTURE]
      Writes the vertices to standard output as a JSON array of [x, y], an SVG
      polygon (as large as the picture with --image, else the bounding box),
      CSV with a header line, or a Godot 4 scene with a CollisionPolygon2D.
      Each coordinate becomes (c - origin) * S, Y negated first with --flip-y.

FILE may be - for standard input.

Exit status: 0 success, 1 problems found by check, 2 bad usage or input that
cannot be read.
)";

struct Command {
    QString name;
    QStringList files;
    QHash<QString, QString> options;
    bool has(const char *option) const { return options.contains(QLatin1String(option)); }
    QString value(const char *option) const { return options.value(QLatin1String(option)); }
};

// Options that take a value, and flags, for each command.
struct Grammar {
    QStringList valued, flags;
    qsizetype files;
};

const QHash<QString, Grammar> &grammars()
{
    static const QHash<QString, Grammar> table{
        {"check", {{"image", "max-crossings"}, {"json"}, 1}},
        {"render", {{}, {}, 3}},
        {"export", {{"to", "origin", "scale", "image"}, {"flip-y"}, 1}},
    };
    return table;
}

struct UsageError {
    QString message;
};

int fail(const QString &message)
{
    std::fprintf(stderr, "quorvane-outline: %s\n", qPrintable(message));
    return Failure;
}

int usageError(const QString &message)
{
    std::fprintf(stderr, "quorvane-outline: %s\nTry 'quorvane-outline --help'.\n", qPrintable(message));
    return Failure;
}

Command parse(const QStringList &arguments)
{
    Command command;
    command.name = arguments.value(1);
    const auto grammar = grammars().constFind(command.name);
    if (grammar == grammars().constEnd())
        throw UsageError{command.name.isEmpty() ? QStringLiteral("no command given")
                                                : QStringLiteral("unknown command '%1'").arg(command.name)};
    bool onlyFiles = false;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (onlyFiles || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            command.files << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        if (!argument.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("unknown option '%1'").arg(argument)};
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        if (grammar->flags.contains(name) && equals < 0) {
            command.options.insert(name, QString());
        } else if (grammar->valued.contains(name)) {
            if (equals < 0 && i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("--%1 needs a value").arg(name)};
            command.options.insert(name, equals < 0 ? arguments[++i] : argument.mid(equals + 1));
        } else {
            throw UsageError{QStringLiteral("%1 takes no option '--%2'").arg(command.name, name)};
        }
    }
    if (command.files.size() != grammar->files)
        throw UsageError{QStringLiteral("%1 takes %2, not %3")
                             .arg(command.name,
                                  grammar->files == 1 ? QStringLiteral("one file") : QStringLiteral("%1 files").arg(grammar->files))
                             .arg(command.files.size())};
    return command;
}

QString localPath(const QString &file)
{
    return file == QLatin1String("-") ? QStringLiteral("/dev/stdin") : file;
}

quorvane::CollisionResult readOutline(const QString &file)
{
#ifdef Q_OS_WIN
    // Windows has no /dev/stdin: standard input is read here, as far as any collision file
    // and some bytes after it reach, and handed over as bytes.
    if (file == QLatin1String("-")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            throw QStringLiteral("cannot read the standard input");
        return quorvane::read_collision(input.read(1 << 20).toStdString());
    }
#endif
    return quorvane::read_collision_file(QFile::encodeName(localPath(file)).toStdString());
}

std::vector<OutlinePoint> points(const quorvane::CollisionResult &outline)
{
    std::vector<OutlinePoint> list;
    list.reserve(outline.vertices.size());
    for (quorvane::Vertex v : outline.vertices)
        list.push_back({v.x, v.y});
    return list;
}

// The picture as the program loads it. Throws the message on failure.
QImage picture(const QString &file)
{
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly))
        throw QStringLiteral("cannot open %1: %2").arg(file, probe.errorString());
    probe.close();
    try {
        return LoadPicture(file);
    } catch (const ToolkitError &error) {
        throw QStringLiteral("cannot load the picture %1: %2").arg(file, QString::fromUtf8(error.what()));
    }
}

void write(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int check(const Command &command)
{
    size_t limit = 20;
    if (command.has("max-crossings")) {
        bool ok = false;
        limit = command.value("max-crossings").toULongLong(&ok);
        if (!ok || limit == 0 || limit > 1'000'000)
            throw UsageError{QStringLiteral("--max-crossings takes a whole number from 1 to 1000000")};
    }
    std::optional<PictureSize> size;
    if (command.has("image")) {
        const QImage image = picture(command.value("image"));
        size = PictureSize{image.width(), image.height()};
    }
    const QString &file = command.files[0];
    const bool json = command.has("json");
    const quorvane::CollisionResult outline = readOutline(file);
    if (!outline) {
        if (outline.error->line == 0)
            return fail(QString::fromStdString(outline.error->message));
        write(json ? formatErrorJson(file, *outline.error) : formatErrorText(file, *outline.error));
        return ProblemsFound;
    }
    const std::vector<OutlinePoint> vertices = points(outline);
    const OutlineReport report = checkOutline(vertices, size, limit);
    write(json ? checkJson(file, report, vertices) : checkText(file, report, vertices));
    return report.problems() == 0 ? Success : ProblemsFound;
}

// Reads the outline for render and export, where a malformed file is input that cannot be used.
std::optional<quorvane::CollisionResult> usableOutline(const QString &file)
{
    quorvane::CollisionResult outline = readOutline(file);
    if (!outline) {
        fail(outline.error->line == 0 ? QString::fromStdString(outline.error->message)
                                      : QStringLiteral("%1: %2").arg(file, QString::fromStdString(outline.error->what())));
        return std::nullopt;
    }
    return outline;
}

int render(const Command &command)
{
    const auto outline = usableOutline(command.files[0]);
    if (!outline)
        return Failure;
    std::vector<Vertex> vertices;
    for (quorvane::Vertex v : outline->vertices)
        vertices.push_back({v.x, v.y});
    const QImage image = renderOutline(picture(command.files[1]), vertices);
    QString error;
    if (!savePng(image, command.files[2], &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(command.files[2], error));
    return Success;
}

int exportCommand(const Command &command)
{
    if (!command.has("to"))
        throw UsageError{QStringLiteral("export needs --to json, svg, csv or godot")};
    const auto format = exportFormatNamed(command.value("to").toStdString());
    if (!format)
        throw UsageError{QStringLiteral("--to takes json, svg, csv or godot, not '%1'").arg(command.value("to"))};
    Placement placement;
    placement.flipY = command.has("flip-y");
    if (command.has("origin")) {
        const QStringList parts = command.value("origin").split(QLatin1Char(','));
        const auto x = parseDecimal(parts.value(0).toStdString()), y = parseDecimal(parts.value(1).toStdString());
        if (parts.size() != 2 || !x || !y)
            throw UsageError{QStringLiteral("--origin takes X,Y, two decimal numbers such as 32,-16.5")};
        placement.originX = *x;
        placement.originY = *y;
    }
    if (command.has("scale")) {
        const auto scale = parseDecimal(command.value("scale").toStdString());
        if (!scale)
            throw UsageError{QStringLiteral("--scale takes a decimal number such as 0.01")};
        placement.scale = *scale;
    }
    std::optional<PictureSize> size;
    if (command.has("image")) {
        const QImage image = picture(command.value("image"));
        size = PictureSize{image.width(), image.height()};
    }
    const auto outline = usableOutline(command.files[0]);
    if (!outline)
        return Failure;
    const std::string text = exportOutline(points(*outline), *format, placement, size);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return Success;
}

bool needsPictures(const QStringList &arguments)
{
    return arguments.value(1) == QLatin1String("render")
           || arguments.filter(QRegularExpression(QStringLiteral("^--image(=|$)"))).size() > 0;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // The same bytes on every system: a collision file read from standard input keeps its
    // CR LF, and what is exported through a redirection is what a file export writes; the
    // messages end their lines as everywhere else, which every Windows console takes.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return Success;
    }
    if (arguments.value(1) == QLatin1String("--version")) {
        std::printf("quorvane-outline %s\n", QuorvaneVersion);
        return Success;
    }

    // Pictures go through the program's own loader and canvas, which need an application;
    // without a display of its own the tool draws offscreen. What the tool has to say it says
    // itself: Qt's notes (a missing runtime folder, a platform without windows) would only
    // clutter a script's log.
    std::unique_ptr<QApplication> application;
    if (needsPictures(arguments)) {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg || type == QtCriticalMsg)
                std::fprintf(stderr, "quorvane-outline: %s\n", qPrintable(message));
        });
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int qtArgc = 1;
        application = std::make_unique<QApplication>(qtArgc, argv);
        setUpApplication();
    }
    try {
        const Command command = parse(arguments);
        if (command.name == QLatin1String("check"))
            return check(command);
        if (command.name == QLatin1String("render"))
            return render(command);
        return exportCommand(command);
    } catch (const UsageError &error) {
        return usageError(error.message);
    } catch (const QString &message) {
        return fail(message);
    }
}
