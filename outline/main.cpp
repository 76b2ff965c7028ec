// SPDX-License-Identifier: MIT
// quorvane-outline: checks, renders and exports collision files from the command line.
// Exit status: 0 success, 1 problems found (check), 2 bad usage, unreadable input or output
// that cannot be written.
#include "Arguments.h"
#include "CheckOutput.h"
#include "EachOutputs.h"
#include "Export.h"
#include "Inputs.h"
#include "platform/NativeName.h"
#include "Render.h"
#include "platform/SafeSave.h"
#include "StandardStreams.h"

#include "files/CollisionFile.h"
#include "files/OutlineCheck.h"
#include "files/OutlineProblems.h"
#include "files/ReaderVertices.h"
#include "platform/ToolkitError.h"
#include "raster/Simplify.h"
#include "raster/Trace.h"
#include "Version.h"

#include <quorvane/collision_geometry.hpp>
#include <quorvane/collision_reader.hpp>

#include <QColor>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

#include <csignal>
#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif
#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The values rise with severity: check takes the largest status of its files, so an unreadable
// file (2) outranks one with problems (1).
constexpr int Success = 0;
constexpr int ProblemsFound = 1;
constexpr int Failure = 2;

int fail(const QString &message)
{
    // The result can be dropped: a failed write leaves the error flag of standard error set, which
    // main meets when it closes the stream, and the status is a failure anyway.
    printError(message);
    return Failure;
}

quorvane::CollisionResult readOutline(const NativeName &file)
{
    const QByteArray bytes = readCollisionBytes(file);
    return quorvane::parse_collision(bytes.constData(), size_t(bytes.size()));
}

std::optional<PictureSize> pictureOption(const Command &command)
{
    if (!command.has("image"))
        return std::nullopt;
    if (command.value("image") == "-")
        throw UsageError{QStringLiteral("--image takes a picture file, not standard input"), command.name};
    return pictureSize(command.value("image"));
}

// Runs work(0) .. work(count - 1), every core taking the next index.
template <typename Work>
void onEveryCore(size_t count, const Work &work)
{
    // Each next++ hands out an index once, whichever thread asks, so no two threads work on the
    // same item. A thread stops at the first index past the end. The work must not let an
    // exception out, since one leaving a thread ends the whole program.
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t k = next++; k < count; k = next++)
            work(k);
    };
    // One thread fewer than wanted, because the calling thread runs the loop too: 3 files on 8
    // cores give min(3, 8) - 1 = 2 threads and the caller. hardware_concurrency may return 0 when
    // it cannot tell, hence the max with 1. The count must be at least 1, or the subtraction would
    // wrap round.
    std::vector<std::thread> threads(std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency())) - 1);
    for (std::thread &thread : threads)
        thread = std::thread(run);
    run();
    for (std::thread &thread : threads)
        thread.join();
}

// One file's report, or why it could not be read.
struct CheckResult {
    QByteArray report;
    QString error;
    int status = Success;
};

CheckResult checkOne(const NativeName &name, const std::optional<PictureSize> &size, size_t limit, bool json)
{
    CheckResult result;
    try {
        const QString file = displayName(name);
        const quorvane::CollisionResult outline = readOutline(name);
        if (!outline) {
            result.report = json ? formatErrorJson(file, *outline.error) : formatErrorText(file, *outline.error);
            result.status = ProblemsFound;
            return result;
        }
        const OutlineReport report = checkOutline(outline.vertices, size, limit);
        result.report = json ? checkJson(file, report, outline.vertices) : checkText(file, report, outline.vertices);
        result.status = report.problems() == 0 ? Success : ProblemsFound;
    } catch (const Unusable &error) {
        result.error = error.message;
        result.status = Failure;
    }
    return result;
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
    const bool json = command.has("json");
    // A single file gets its bare report, with no JSON array around it, and a failure is thrown
    // for main to print. With several files the failures are printed here and the others are still
    // reported.
    if (command.files.size() == 1) {
        const CheckResult result = checkOne(command.files[0], size, limit, json);
        if (result.status == Failure)
            throw Unusable{result.error};
        writeStandardOutput(result.report);
        return result.status;
    }
    // The reports come out in the order given.
    std::vector<CheckResult> results(size_t(command.files.size()));
    // The vector has its full length before the threads start and each index writes only its own
    // element, so no lock is needed.
    onEveryCore(results.size(), [&](size_t k) { results[k] = checkOne(command.files[qsizetype(k)], size, limit, json); });
    int status = Success;
    QByteArray out = json ? "[\n" : "";
    // Tells whether a report has been written yet, not whether this is the first file: if file 0
    // cannot be read, file 1 must still come without a comma before it. Unreadable files have no
    // entry in the array.
    bool first = true;
    for (const CheckResult &result : results) {
        status = std::max(status, result.status);
        if (result.status == Failure) {
            printError(result.error);
            continue;
        }
        if (json)
            out += (first ? "" : ",\n") + result.report.trimmed();
        else
            out += (first ? "" : "\n") + result.report;
        first = false;
    }
    if (json)
        out += "\n]\n";
    writeStandardOutput(out);
    return status;
}

// The outline for render and export, where a malformed file is input that cannot be used.
quorvane::CollisionResult usableOutline(const NativeName &file)
{
    quorvane::CollisionResult outline = readOutline(file);
    if (!outline)
        throw Unusable{QStringLiteral("%1: %2").arg(displayName(file), QString::fromStdString(outline.error->what()))};
    return outline;
}

// Writes `out` through one of the program's safe saves; a failure becomes the user's message,
// which names the user's own path once (the save names the path it was given, which may be a
// stand-in for the user's).
template <typename Save>
void writeThroughSafeSave(const NativeName &out, const Save &save)
{
    const QtFileName path(out);
    try {
        save(path.path());
    } catch (const ToolkitError &error) {
        QString cause = QString::fromUtf8(error.what());
        if (const QString named = path.path() + QStringLiteral(": "); cause.startsWith(named))
            cause.remove(0, named.size());
        throw Unusable{QStringLiteral("cannot write %1: %2").arg(displayName(out), cause)};
    }
}

int render(const Command &command)
{
    const quorvane::CollisionResult outline = usableOutline(command.files[0]);
    const QImage image = renderOutline(loadPicture(command.files[1]), modelVertices(outline.vertices));
    const NativeName &out = command.files[2];
    if (out == "-") {
        try {
            writeStandardOutput(pngFile(image));
        } catch (const ToolkitError &error) {
            return fail(QStringLiteral("cannot write %1: %2").arg(displayName(out), QString::fromUtf8(error.what())));
        }
        return Success;
    }
    writeThroughSafeSave(out, [&image](const QString &path) { savePng(image, path); });
    return Success;
}

// A leading plus is refused even where a sign is meant, and a minus is let through only with
// signMeant. Zero passes, so a caller that needs a positive number has to test for it, as --scale
// does. The refusal is the caller's full message, so both halves of --origin can share one.
Decimal decimalOption(const Command &command, const QString &text, const QString &refusal, bool signMeant)
{
    const auto number = parseDecimal(text.toStdString());
    if (!number || text.startsWith(QLatin1Char('+')) || (!signMeant && text.startsWith(QLatin1Char('-'))))
        throw UsageError{refusal, command.name};
    return *number;
}

// Names what keeps an outline from being a simple polygon, as check does.
QString whyNotSimple(const std::vector<quorvane::Vertex> &outline)
{
    const quorvane::ContactSearch contacts = quorvane::find_contacts(outline, 1);
    if (!contacts.contacts.empty())
        return QStringLiteral("edges %1 and %2 meet (edge i runs from vertex i to vertex i + 1)")
            .arg(contacts.contacts.front().edge_a)
            .arg(contacts.contacts.front().edge_b);
    std::vector<size_t> order(outline.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&outline](size_t a, size_t b) {
        return std::pair(outline[a].x, outline[a].y) < std::pair(outline[b].x, outline[b].y) || (outline[a] == outline[b] && a < b);
    });
    for (size_t k = 1; k < order.size(); ++k)
        if (outline[order[k - 1]] == outline[order[k]]) {
            const size_t a = order[k - 1], b = order[k];
            // Neighbours at one point are what simplify drops; others are two places the
            // outline passes through, which only the editor mends.
            const bool neighbours = b == a + 1 || (a == 0 && b == outline.size() - 1);
            return QStringLiteral("vertices %1 and %2 are the same point%3")
                .arg(a)
                .arg(b)
                .arg(neighbours ? QStringLiteral(" (quorvane-outline simplify drops repeated vertices)") : QString());
        }
    const std::vector<quorvane::Vertex> corners = dropRedundantVertices(outline);
    if (corners.size() < 3 || quorvane::twice_signed_area(corners) == 0)
        return QStringLiteral("the outline encloses no area");
    return QStringLiteral("the outline is not a simple polygon");
}

// Filled once by exportCommand and then only read, which lets --each share one copy among its
// threads.
struct ExportSettings {
    ExportFormat format = ExportFormat::Json;
    Placement placement;
    // Unset leaves the order of the file's vertices alone.
    std::optional<quorvane::Winding> winding;
    bool convex = false;
    // Passed to convex_pieces only when convex is set; exportCommand leaves it 0 unless the format
    // is one of the two for Box2D or --max-vertices is given.
    size_t maxCorners = 0;
    std::optional<PictureSize> size;
    std::string pictureName;
};

// The extension a file of the format gets when written beside its outline.
QByteArray extensionOf(ExportFormat format)
{
    // There is no default case, so that compilers which check switches over an enum can point out
    // a new format that has no extension here.
    switch (format) {
    case ExportFormat::Json: return ".json";
    case ExportFormat::Svg: return ".svg";
    case ExportFormat::Csv: return ".csv";
    case ExportFormat::Godot: return ".tscn";
    case ExportFormat::Box2d: return ".box2d.json";
    case ExportFormat::Box2dCpp: return ".h";
    case ExportFormat::Matter: return ".matter.json";
    case ExportFormat::Tiled: return ".tsx";
    case ExportFormat::GodotShape: return ".tres";
    }
    return {};
}

// The extension of a file's name, the dot included, or nothing.
QByteArray extensionOfName(const NativeName &file)
{
    // lastIndexOf gives -1 for a character that is not there, which makes one comparison enough.
    // "level.txt" has its dot at 5 and no slash, 5 > -1, so ".txt"; "a.b/level" has its dot at 1
    // and its slash at 3, so nothing; a name with neither compares -1 with -1 and gives nothing
    // too.
    const qsizetype dot = file.lastIndexOf('.');
    const qsizetype slash = std::max(file.lastIndexOf('/'), file.lastIndexOf('\\'));
    return dot > slash ? QByteArray(displayName(file.mid(dot)).toUtf8()) : QByteArray();
}

// "levels/level1.txt" with its extension replaced, or added when it has none.
NativeName besideWithExtension(const NativeName &file, const QByteArray &extension)
{
    // The same rule as in extensionOfName, so that the two cut a name at the same place.
    // "out/level.txt" has its dot at 9 and its slash at 3: the first 9 characters are "out/level",
    // and adding "-2.txt" gives "out/level-2.txt". Only the last extension goes, so "a.box2d.json"
    // keeps ".box2d".
    const qsizetype dot = file.lastIndexOf('.');
    const qsizetype slash = std::max(file.lastIndexOf('/'), file.lastIndexOf('\\'));
    return file.left(dot > slash ? dot : file.size()) + NativeName(extension);
}

std::string exportOne(const NativeName &file, const ExportSettings &how)
{
    quorvane::CollisionResult outline = usableOutline(file);
    // An outline still being drawn is no shape for an engine.
    for (size_t k = 0; k < outline.vertices.size(); ++k)
        if (quorvane::is_unset(outline.vertices[k]))
            throw Unusable{QStringLiteral("%1: %2").arg(displayName(file), unplacedProblem(int(k)))};
    // The sense as seen on the picture, which a flip of Y for the engine keeps as it shows it.
    if (how.winding && quorvane::winding(outline.vertices) != quorvane::Winding::none
        && quorvane::winding(outline.vertices) != *how.winding)
        std::reverse(outline.vertices.begin() + 1, outline.vertices.end());
    std::vector<std::vector<size_t>> pieces;
    if (how.convex) {
        pieces = quorvane::convex_pieces(outline.vertices, how.maxCorners);
        if (pieces.empty())
            throw Unusable{QStringLiteral("%1: no convex pieces: %2").arg(displayName(file), whyNotSimple(outline.vertices))};
    }
    const ExportFormat format = how.format;
    const bool forEngine = piecesOnly(format) || format == ExportFormat::Tiled || format == ExportFormat::GodotShape;
    return forEngine  ? exportForEngine(outline.vertices, pieces, format, how.placement, how.size, how.pictureName)
           : how.convex ? exportPieces(outline.vertices, pieces, format, how.placement, how.size)
                        : exportOutline(outline.vertices, format, how.placement, how.size);
}

// Bytes to a file through the program's safe save.
void saveBytes(const NativeName &out, const QByteArray &bytes)
{
    writeThroughSafeSave(out, [&bytes](const QString &path) { saveFileSafely(path, bytes); });
}

// For --each: one(k) for each file, each reported on its own, the worst status for all; on
// every core where `parallel`, otherwise one after another.
template <typename One>
int eachFile(const Command &command, const One &one, bool parallel = true)
{
    std::vector<QString> errors(size_t(command.files.size()));
    const auto each = [&](size_t k) {
        try {
            one(qsizetype(k));
        } catch (const Unusable &error) {
            errors[k] = error.message;
        } catch (const std::exception &error) {
            errors[k] = QStringLiteral("%1: %2").arg(displayName(command.files[qsizetype(k)]), QString::fromUtf8(error.what()));
        }
    };
    if (parallel)
        onEveryCore(errors.size(), each);
    else
        for (size_t k = 0; k < errors.size(); ++k)
            each(k);
    int status = Success;
    for (const QString &error : errors)
        if (!error.isEmpty()) {
            printError(error);
            status = Failure;
        }
    return status;
}

void filesOfEach(const Command &command, qsizetype alone)
{
    if (command.has("force") && !command.has("each"))
        throw UsageError{QStringLiteral("--force goes with --each"), command.name};
    if (command.has("each")) {
        if (command.files.contains(NativeName("-")))
            throw UsageError{QStringLiteral("--each writes each file beside its own: not standard input"), command.name};
        return;
    }
    if (command.files.size() != alone)
        throw UsageError{QStringLiteral("%1 takes %2 without --each, not %3")
                             .arg(command.name, alone == 1 ? QStringLiteral("one file") : QStringLiteral("%1 files").arg(alone))
                             .arg(command.files.size()),
                         command.name};
}

int exportCommand(const Command &command)
{
    filesOfEach(command, 1);
    const QString formats = QStringLiteral("json, svg, csv, godot, box2d, box2d-cpp, matter, tiled or godot-shape");
    if (!command.has("to"))
        throw UsageError{QStringLiteral("export needs --to %1").arg(formats), command.name};
    const auto format = exportFormatNamed(command.text("to").toStdString());
    if (!format)
        throw UsageError{QStringLiteral("--to takes %1, not '%2'").arg(formats, command.text("to")), command.name};
    const bool box2d = *format == ExportFormat::Box2d || *format == ExportFormat::Box2dCpp;
    const bool convex = command.has("convex") || piecesOnly(*format);
    if (*format == ExportFormat::GodotShape && command.has("convex"))
        throw UsageError{QStringLiteral("a Godot shape resource holds one shape: use --to godot --convex for a body of convex pieces"),
                         command.name};
    if (*format == ExportFormat::Tiled && !command.has("image"))
        throw UsageError{QStringLiteral("--to tiled needs --image PICTURE, the tile's picture"), command.name};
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
    std::optional<quorvane::Winding> winding;
    if (command.has("winding")) {
        const QString sense = command.text("winding");
        if (sense != QLatin1String("cw") && sense != QLatin1String("ccw"))
            throw UsageError{QStringLiteral("--winding takes cw or ccw, not '%1'").arg(sense), command.name};
        winding = sense == QLatin1String("cw") ? quorvane::Winding::clockwise : quorvane::Winding::counterclockwise;
    }
    // Box2D's polygons have at most b2_maxPolygonVertices corners, 8 as Box2D is built.
    size_t maxCorners = box2d ? 8 : 0;
    if (command.has("max-vertices")) {
        if (!convex)
            throw UsageError{QStringLiteral("--max-vertices goes with --convex"), command.name};
        const qint64 highest = box2d ? 8 : 32768;
        const auto number = wholeNumber(command.text("max-vertices"), 3, highest);
        if (!number)
            throw UsageError{QStringLiteral("--max-vertices takes a whole number from 3 to %1").arg(highest), command.name};
        maxCorners = size_t(*number);
    }
    ExportSettings how;
    how.format = *format;
    how.placement = placement;
    how.winding = winding;
    how.convex = convex;
    how.maxCorners = maxCorners;
    how.size = pictureOption(command);
    how.pictureName = command.has("image") ? command.text("image").toStdString() : std::string();
    if (command.has("each")) {
        QList<NativeName> outs;
        for (const NativeName &file : command.files)
            outs << besideWithExtension(file, extensionOf(how.format));
        EachOutputs outputs(command.name, command.files, outs, command.has("force"));
        return eachFile(command, [&](qsizetype k) {
            const QByteArray bytes = QByteArray::fromStdString(exportOne(command.files[k], how));
            outputs.claim(k, {outs[k]});
            saveBytes(outs[k], bytes);
        });
    }
    writeStandardOutput(QByteArray::fromStdString(exportOne(command.files[0], how)));
    return Success;
}

// A collision file at `out`, through the program's safe save, or to standard output for "-".
void writeCollisionFile(const NativeName &out, const std::vector<quorvane::Vertex> &outline)
{
    const std::vector<Vertex> vertices = modelVertices(outline);
    const auto last = int16_t(vertices.size() - 1);
    if (out == "-") {
        writeStandardOutput(collisionFileText(vertices, last));
        return;
    }
    writeThroughSafeSave(out, [&](const QString &path) { saveCollisionFile(path, vertices, last); });
}

// The fallback applies only when the option is absent: 0 for simplify, the default of TraceOptions
// for trace. An explicit 0 is a valid tolerance.
double toleranceOption(const Command &command, double fallback)
{
    if (!command.has("tolerance"))
        return fallback;
    const QString text = command.text("tolerance");
    const auto number = parseDecimal(text.toStdString());
    // The limit is compared in whole billionths before anything becomes a double, so exactly 32768
    // passes and the smallest step above it does not. The text 1.5 is 1500000000 here and comes
    // back as 1.5.
    if (!number || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) || number->nanos > Int128(32768) * 1'000'000'000)
        throw UsageError{QStringLiteral("--tolerance takes a decimal number of pixels from 0 to 32768, such as 1.5"), command.name};
    return double(number->nanos) / 1e9;
}

int simplify(const Command &command)
{
    // Without --tolerance this is 0, with which simplifyOutline only drops repeated vertices and
    // those on a straight line.
    const double tolerance = toleranceOption(command, 0);
    const quorvane::CollisionResult outline = usableOutline(command.files[0]);
    writeCollisionFile(command.files[1], simplifyOutline(outline.vertices, tolerance));
    return Success;
}

// "#RRGGBB", "#RGB" or one of the colour names of SVG, opaque.
std::optional<QRgb> colourNamed(const QString &text)
{
    const QColor colour = QColor::fromString(text);
    if (!colour.isValid() || colour.alpha() != 255 || (text.startsWith(QLatin1Char('#')) && text.size() != 4 && text.size() != 7))
        return std::nullopt;
    return colour.rgb();
}

// A picture without alpha whose border is not all background: the sprite touches the border,
// or what was taken for the background is not one colour (noise, a gradient, a frame).
QString borderWarning(const QString &picture, const OpaqueMask &mask, const TraceOptions &options)
{
    return QStringLiteral("warning: %1: %2 of the %3 pixels on the picture's border are not the background's colour "
                          "(%4, within %5 a channel), so the trace takes them for the sprite; name the background with "
                          "--background COLOUR, or widen --colour-tolerance")
        .arg(picture)
        .arg(mask.borderNotBackground)
        .arg(mask.borderPixels)
        .arg(QColor(mask.background).name())
        .arg(options.colourTolerance);
}

int trace(const Command &command)
{
    TraceOptions options;
    options.tolerance = toleranceOption(command, options.tolerance);
    if (command.has("alpha-threshold")) {
        const auto number = wholeNumber(command.text("alpha-threshold"), 1, 255);
        if (!number)
            throw UsageError{QStringLiteral("--alpha-threshold takes a whole number from 1 to 255"), command.name};
        options.alphaThreshold = int(*number);
    }
    if (command.has("max-vertices")) {
        const auto number = wholeNumber(command.text("max-vertices"), 4, 32768);
        if (!number)
            throw UsageError{QStringLiteral("--max-vertices takes a whole number from 4 to 32768"), command.name};
        options.maxVertices = size_t(*number);
    }
    if (command.has("background")) {
        options.background = colourNamed(command.text("background"));
        if (!options.background)
            throw UsageError{QStringLiteral("--background takes a colour as #RRGGBB, #RGB or a name such as magenta, not '%1'")
                                 .arg(command.text("background")),
                             command.name};
    }
    if (command.has("colour-tolerance")) {
        const auto number = wholeNumber(command.text("colour-tolerance"), 0, 255);
        if (!number)
            throw UsageError{QStringLiteral("--colour-tolerance takes a whole number from 0 to 255"), command.name};
        options.colourTolerance = int(*number);
    }
    const QString component = command.has("component") ? command.text("component") : QStringLiteral("largest");
    if (component != QLatin1String("largest") && component != QLatin1String("all"))
        throw UsageError{QStringLiteral("--component takes largest or all, not '%1'").arg(component), command.name};
    const bool all = component == QLatin1String("all");
    filesOfEach(command, 2);
    // `before` sees every file about to be written, before the first is.
    const auto traceTo = [&](const NativeName &picture, const NativeName &out, const auto &before) {
        // Only the mask outlives this line, not the picture.
        OpaqueMask mask = opaqueMask(loadPicture(picture), options);
        if (mask.borderNotBackground > 0)
            printError(borderWarning(displayName(picture), mask, options));
        const auto outlines = traceOutlines(std::move(mask), options);
        if (outlines.empty())
            throw Unusable{QStringLiteral("%1: no pixel is opaque, so there is nothing to trace").arg(displayName(picture))};
        QList<NativeName> files{out};
        for (size_t k = 1; all && k < outlines.size(); ++k) // level.txt, level-2.txt, level-3.txt, ...
            files << besideWithExtension(out, "-" + QByteArray::number(qulonglong(k + 1)) + extensionOfName(out));
        before(files);
        for (qsizetype k = 0; k < files.size(); ++k)
            writeCollisionFile(files[k], outlines[size_t(k)]);
    };
    // One picture at a time: each load may take the whole memory budget of a load.
    if (command.has("each")) {
        QList<NativeName> outs;
        for (const NativeName &picture : command.files)
            outs << besideWithExtension(picture, ".txt");
        EachOutputs outputs(command.name, command.files, outs, command.has("force"));
        return eachFile(command, [&](qsizetype k) {
            traceTo(command.files[k], outs[k], [&](const QList<NativeName> &files) { outputs.claim(k, files); });
        }, false);
    }
    const NativeName &out = command.files[1];
    if (all && out == "-")
        throw UsageError{QStringLiteral("--component all writes files, not standard output"), command.name};
    if (command.files[0] == "-")
        throw UsageError{QStringLiteral("trace takes a picture file, not standard input"), command.name};
    traceTo(command.files[0], out, [](const QList<NativeName> &) {});
    return Success;
}

// check and export need the picture code only when --image is given, and simplify has no use for
// it; the other runs are spared starting a Qt application.
bool needsPictures(const Command &command)
{
    return command.name == QLatin1String("render") || command.name == QLatin1String("trace") || command.has("image");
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

    // Pictures go through the program's own loader and drawing layer, which need Qt's image
    // plugins and so an application, but no display: none is ever opened. What the tool has
    // to say it says itself: Qt's notes, and the decoders' own complaints about a bad
    // picture, would only clutter a script's log.
    std::unique_ptr<QCoreApplication> application;
    if (needsPictures(command)) {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg || type == QtCriticalMsg)
                printError(message);
        });
        static int qtArgc = 1;
        static char *qtArgv[] = {argv0, nullptr};
        application = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    }
    if (command.name == QLatin1String("check"))
        return check(command);
    if (command.name == QLatin1String("render"))
        return render(command);
    if (command.name == QLatin1String("simplify"))
        return simplify(command);
    if (command.name == QLatin1String("trace"))
        return trace(command);
    return exportCommand(command);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_UNIX
    // A reader that leaves early (head, a closed pipe) must not kill the tool: the next write
    // then fails with EPIPE and is reported as any failed write is, with status 2.
    std::signal(SIGPIPE, SIG_IGN);
#endif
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
