// SPDX-License-Identifier: MIT
// quorvane-outline as a user runs it: a process with arguments, files, an exit status and
// what it prints.
#include "files/CollisionFile.h"
#include "files/PictureLoader.h"
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "support/Bitmaps.h"
#include "support/RunningProgram.h"
#include "support/Sprites.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"
#ifndef Q_OS_WIN
#include "support/TinyFilesystem.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs quorvane-outline as a child process and compares its exit status, printed output and
// written files with fixed expectations. Inputs are made in memory, written to a temporary folder
// that is usually also made the current one, and named by short relative paths, so messages can be
// compared word for word. runTool carries the arguments out and brings back a Run for the checks.
// The statuses expected are 0 for success, 1 when check finds problems and 2 when a command is
// refused or fails.
extern char **environ;
#endif

#include <QBuffer>
#include <QImageWriter>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The outcome of one run. The status starts at -1, which no test expects, so a tool that did not
// start, crashed or ran out of time fails the first status check.
struct Run {
    int status = -1;
    QByteArray out, err;
};

// Made absolute before any test changes the current folder: on Windows a path from the
// root names a folder on the current drive.
const QString OutlineTool = QFileInfo(QStringLiteral(QUORVANE_OUTLINE)).absoluteFilePath();

// Starts the tool without a shell, so arguments with blanks, dashes or foreign letters arrive
// exactly as listed. The current folder is inherited from the test process, which is why the tests
// change it before calling.
Run runTool(const QStringList &arguments, const QByteArray &input = {},
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
            const QString &outputFile = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // With an output file the child writes there directly, so the returned Run has an empty out.
    // The full-disk test needs this to make the tool's own writes fail.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(OutlineTool, arguments);
    process.write(input);
    // Closing the channel after the input gives the tool an end of file. A command reading "-"
    // would otherwise wait for more until the time limit.
    process.closeWriteChannel();
    Run run;
    // An exit code means something only after a normal exit, so a crash or a run longer than 60
    // seconds returns with status -1. Leaving here destroys the QProcess, which kills a child that
    // is still running.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

using Points = QList<QPoint>;

// Builds the file's text from points, writing the highest index, one less than the count, in
// front. Coordinates are narrowed to 16 bits, so a test has to stay between -32768 and 32767.
QByteArray collisionFile(const Points &points)
{
    std::vector<Vertex> vertices;
    for (QPoint p : points)
        vertices.push_back({int16_t(p.x()), int16_t(p.y())});
    return collisionFileText(vertices, int16_t(vertices.size() - 1));
}

// A number that check prints, such as the area: "area: 600 square pixels".
double checkFigure(const QByteArray &report, const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromUtf8(report)).captured(1).toDouble();
}

// Empty parts are dropped, so the final line feed gives no extra entry. A blank line in the output
// would go unnoticed too.
QStringList lines(const QByteArray &text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The cross products of its edges are -400, 1700 and -100. Their sum of 1200 gives an area of 600,
// and its positive sign means clockwise where Y points down.
const Points Triangle{{10, 10}, {50, 10}, {30, 40}};

} // namespace

// The tests share no files: each makes its own temporary folder, and those that name files
// relatively enter it first. The tool is therefore found by its absolute path.
class OutlineToolTest : public QObject
{
    Q_OBJECT

private slots:
    void checkFindings_data()
    {
        QTest::addColumn<Points>("outline");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        // Lines that have to appear, each complete. Others may be printed as well, so a row lists
        // only those it is about.
        QTest::addColumn<QStringList>("expected");
        // The box counts pixels at both ends: 50 - 10 + 1 = 41 wide and 40 - 10 + 1 = 31 high.
        QTest::newRow("clockwise triangle")
            << Triangle << QStringList{} << 0
            << QStringList{"outline.txt: 3 vertices (highest index 2)", "winding: clockwise in image coordinates (Y down)",
                           "area: 600 square pixels", "bounding box: (10, 10) to (50, 40), 41 x 31 pixels",
                           "no problems found"};
        // The cross products are -15, -6 and 15, a sum of -6. The negative sign gives the other
        // winding, and half of its size gives the area of 3.
        QTest::newRow("counter-clockwise, half pixel area")
            << Points{{0, 5}, {3, 8}, {3, 6}} << QStringList{} << 0
            << QStringList{"winding: counter-clockwise in image coordinates (Y down)", "area: 3 square pixels"};
        // Here the sum is 1, so the area is 0.5: an odd sum must not be halved as a whole number.
        QTest::newRow("odd area") << Points{{1, 1}, {2, 1}, {1, 2}} << QStringList{} << 0
                                  << QStringList{"area: 0.5 square pixels"};
        // A new vertex stays at (0, 0) until it is placed, so that point is reported as unset, not
        // taken for a corner.
        QTest::newRow("unset vertex")
            << Points{{10, 10}, {50, 10}, {0, 0}} << QStringList{} << 1
            << QStringList{"problem: vertex 2 is at (0, 0), where a vertex not yet placed stays", "1 problem found"};
        // Only both coordinates being 0 counts as unset. A vertex on the left or top border has
        // one zero and is an ordinary one.
        QTest::newRow("(0, 5) and (5, 0) are placed") << Points{{0, 5}, {5, 0}, {9, 9}} << QStringList{} << 0
                                                      << QStringList{"no problems found"};
        QTest::newRow("repeated vertex")
            << Points{{10, 10}, {50, 10}, {50, 10}, {30, 40}} << QStringList{} << 1
            << QStringList{"problem: vertices 1 and 2 are both at (50, 10)", "1 problem found"};
        // The outline closes from its last vertex to its first, so these two are neighbours as
        // well, and the pair is named in that order, 3 and 0.
        QTest::newRow("last repeats the first")
            << Points{{10, 10}, {50, 10}, {30, 40}, {10, 10}} << QStringList{} << 1
            << QStringList{"problem: vertices 3 and 0 are both at (10, 10)", "1 problem found"};
        // Three vertices are listed but only two points are distinct. The lack of area and the
        // repeated pair are reported as separate problems.
        QTest::newRow("two distinct vertices")
            << Points{{10, 10}, {50, 10}, {10, 10}} << QStringList{} << 1
            << QStringList{"problem: only 2 distinct vertices; an outline needs at least 3", "problem: vertices 2 and 0 are both at (10, 10)"};
        QTest::newRow("one vertex") << Points{{7, 7}} << QStringList{} << 1
                                    << QStringList{"problem: only 1 distinct vertex; an outline needs at least 3"};
        // Edge 1 runs from (50, 10) to (10, 50) and edge 3 from (50, 50) back to (10, 10). The
        // closing edge takes part in the search like the others, and both pass (30, 30).
        QTest::newRow("bow tie")
            << Points{{10, 10}, {50, 10}, {10, 50}, {50, 50}} << QStringList{} << 1
            << QStringList{"problem: edges 1 (vertex 1 to 2) and 3 (vertex 3 to 0) cross at (30, 30)", "1 problem found"};
        // Edge 0 lies on Y = 1. Edge 2, from (3, 2) to (1, 0), reaches that height at X = 2, and
        // the upright edge 3 crosses it at X = 1. The report goes by the edges' numbers, not by
        // position along the edge.
        QTest::newRow("two crossings")
            << Points{{0, 1}, {3, 1}, {3, 2}, {1, 0}, {1, 3}} << QStringList{} << 1
            << QStringList{"problem: edges 0 (vertex 0 to 1) and 2 (vertex 2 to 3) cross at (2, 1)",
                           "problem: edges 0 (vertex 0 to 1) and 3 (vertex 3 to 4) cross at (1, 1)", "2 problems found"};
        // The edges Y = X / 3 and Y = 1 - X / 3 meet at X = 1.5 and Y = 0.5. A point off the whole
        // pixels is given with "about".
        QTest::newRow("crossing between pixels")
            << Points{{0, 0}, {3, 1}, {0, 1}, {3, 0}} << QStringList{} << 1
            << QStringList{"problem: edges 0 (vertex 0 to 1) and 2 (vertex 2 to 3) cross at about (1.5, 0.5)"};
        // Vertex 3 lies in the middle of edge 0. Both edges that end in it, 2 and 3, touch edge 0
        // there, so one misplaced vertex gives two lines.
        QTest::newRow("vertex on another edge")
            << Points{{10, 10}, {50, 10}, {50, 50}, {30, 10}, {10, 50}} << QStringList{} << 1
            << QStringList{"problem: edges 0 (vertex 0 to 1) and 2 (vertex 2 to 3) touch at (30, 10)",
                           "problem: edges 0 (vertex 0 to 1) and 3 (vertex 3 to 4) touch at (30, 10)"};
        // Neighbouring edges share a vertex, which is no problem in itself. Edge 1 goes back over
        // edge 0, though, so they have the stretch from X = 30 to 50 in common.
        QTest::newRow("folding back")
            << Points{{10, 10}, {50, 10}, {30, 10}, {30, 40}} << QStringList{} << 1
            << QStringList{"problem: edges 0 (vertex 0 to 1) and 1 (vertex 1 to 2) overlap from (30, 10) to (50, 10)"};
        // Edge 0 covers X from 10 to 50 and edge 4 covers 40 back to 20 on the same line. The
        // overlap is the part both cover, given from its lower end.
        QTest::newRow("edges along each other")
            << Points{{10, 10}, {50, 10}, {50, 20}, {40, 20}, {40, 10}, {20, 10}, {20, 30}} << QStringList{} << 1
            << QStringList{"problem: edges 0 (vertex 0 to 1) and 4 (vertex 4 to 5) overlap from (20, 10) to (40, 10)"};
        // The counterpart of folding back: the edges continue in the same direction and share just
        // the vertex between them, so a vertex on a straight line is accepted.
        QTest::newRow("neighbours in line are fine") << Points{{10, 10}, {30, 10}, {50, 10}, {30, 40}} << QStringList{} << 0
                                                     << QStringList{"no problems found"};
        // A 64 x 48 picture has X from 0 to 63 and Y from 0 to 47. (63, 47) is the last pixel
        // inside and goes unreported, while 64, 48 and -1 are each one step beyond.
        QTest::newRow("outside the picture")
            << Points{{0, 5}, {64, 5}, {63, 47}, {5, 48}, {-1, 9}} << QStringList{"--image", "picture.bmp"} << 1
            << QStringList{"problem: vertex 1 at (64, 5) lies outside the 64 x 48 picture",
                           "problem: vertex 3 at (5, 48) lies outside the 64 x 48 picture",
                           "problem: vertex 4 at (-1, 9) lies outside the 64 x 48 picture", "3 problems found"};
        // Edge 0 is Y = X and edge 3 falls by 2.5 a pixel from (1, 41), so 3.5 X = 43.5 and X is
        // about 12.43. With a limit of 2 the search may stop once a third pair is known, hence "at
        // least" in both totals.
        QTest::newRow("more crossings than asked for")
            << Points{{1, 1}, {41, 41}, {41, 1}, {1, 41}, {21, -9}, {21, 51}} << QStringList{"--max-crossings", "2"} << 1
            << QStringList{"problem: edges 0 (vertex 0 to 1) and 3 (vertex 3 to 4) cross at about (12.43, 12.43)",
                           "problem: edges 2 (vertex 2 to 3) and 5 (vertex 5 to 0) cross at about (12.43, 29.57)",
                           "problem: ... and more: at least 3 pairs of edges meet; the first 2 found are shown (--max-crossings shows more)",
                           "at least 3 problems found"};
        // Corner to corner of the 16-bit range, three edges through one point between pixels.
        QTest::newRow("crossings at the range's ends")
            << Points{{-32768, -32768}, {32767, 32767}, {32767, -32767}, {-32768, 32766}, {-32768, 32767}, {32767, -32768}}
            << QStringList{"--max-crossings", "2"} << 1
            << QStringList{"problem: edges 0 (vertex 0 to 1) and 2 (vertex 2 to 3) cross at about (-0.5, -0.5)",
                           "problem: edges 0 (vertex 0 to 1) and 4 (vertex 4 to 5) cross at about (-0.5, -0.5)",
                           "problem: ... and more: at least 3 pairs of edges meet; the first 2 found are shown (--max-crossings shows more)",
                           "bounding box: (-32768, -32768) to (32767, 32767), 65536 x 65536 pixels", "at least 3 problems found"};
        // Of the 14 vertices at (0, 0) the first ten, 0 to 9, get a line of their own and the
        // other 4 are summed up, so a long unfinished outline does not flood the report.
        QTest::newRow("many unset vertices")
            << Points(14, QPoint(0, 0)) + Points{{5, 5}} << QStringList{} << 1
            << QStringList{"problem: vertex 9 is at (0, 0), where a vertex not yet placed stays", "problem: ... and 4 more vertices at (0, 0)"};
    }
    void checkFindings()
    {
        QFETCH(Points, outline);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(outline));
        writeFile(folder, QStringLiteral("picture.bmp"), bitmapFile(BitmapKind::Rgb24, {64, 48}));
        // Options follow the file name here. The JSON test puts one before it, so both orders are
        // tried.
        const Run run = runTool(QStringList{"check", "outline.txt"} + options);
        QCOMPARE(run.status, status);
        const QStringList printed = lines(run.out);
        for (const QString &line : expected)
            QVERIFY2(printed.contains(line), qPrintable(QString::fromUtf8(run.out)));
        // Status and report have to agree in both directions: status 0 comes with no "problem: "
        // line at all, and status 1 with at least one.
        QCOMPARE(printed.filter(QStringLiteral("problem: ")).isEmpty(), status == 0);
        // Findings are the result of the command and belong on standard output, so standard error
        // stays empty even when there are problems.
        QCOMPARE(run.err, QByteArray());
    }

    // A single outline with several kinds of problem at once, so that the JSON fields can be
    // checked against each other and their total counted.
    void checkJsonForScripts()
    {
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"),
                  collisionFile({{10, 10}, {50, 10}, {10, 50}, {10, 50}, {50, 50}, {0, 0}, {70, 3}}));
        writeFile(folder, QStringLiteral("picture.bmp"), bitmapFile(BitmapKind::Rgb24, {64, 48}));
        // The value is joined to --image with an equals sign here, where other tests pass it as an
        // argument of its own.
        const Run run = runTool({"check", "--json", "outline.txt", "--image=picture.bmp"});
        QCOMPARE(run.status, 1);
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json["file"].toString(), QStringLiteral("outline.txt"));
        QCOMPARE(json["format"].toObject()["ok"].toBool(), true);
        QCOMPARE(json["vertices"].toInt(), 7);
        // Problems are given as vertex indices, not as sentences. Vertex 5 is the one at (0, 0).
        QCOMPARE(json["unset"].toArray(), (QJsonArray{5}));
        QCOMPARE(json["repeated"].toArray(), (QJsonArray{QJsonArray{2, 3}}));
        // Seven vertices, of which 2 and 3 are the same point, leave six. The unset vertex still
        // counts as a distinct point.
        QCOMPARE(json["distinct"].toInt(), 6);
        QCOMPARE(json["too_few_distinct"].toBool(), false);
        const QJsonObject crossings = json["crossings"].toObject();
        QCOMPARE(crossings["complete"].toBool(), true);
        // The search ran to its end, so the number found has to equal the length of the list.
        QCOMPARE(crossings["found"].toInt(), crossings["list"].toArray().size());
        // Edge 1 goes from (50, 10) to (10, 50) and edge 4 from (50, 50) to (0, 0), so they cross
        // at (30, 30). The list holds further crossings, so it is searched for this one and not
        // compared whole.
        QVERIFY(crossings["list"].toArray().contains(
            QJsonObject{{"edges", QJsonArray{1, 4}}, {"kind", "cross"}, {"at", QJsonArray{30, 30}}}));
        // Vertices 2, 3 and 4 have Y = 50, below the last row 47, and vertex 6 has X = 70, beyond
        // the last column 63.
        QCOMPARE(json["outside"].toArray(), (QJsonArray{2, 3, 4, 6}));
        QCOMPARE(json["picture"].toObject(), (QJsonObject{{"width", 64}, {"height", 48}}));
        // The unset vertex is included in the box, which is why its left and top are 0 and not 10
        // and 3.
        QCOMPARE(json["bounding_box"].toObject(), (QJsonObject{{"left", 0}, {"top", 0}, {"right", 70}, {"bottom", 50}}));
        // One unset vertex, one repeated pair, the crossings and four vertices outside. Each
        // crossing counts as a problem of its own.
        QCOMPARE(json["problems"].toInt(), 1 + 1 + crossings["found"].toInt() + 4);
    }

    void malformedFiles_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // For check a malformed file is a finding, so the status is 1. For export and render it is
        // an input they cannot work with, so the status is 2.
        QTest::addColumn<int>("status");
        QTest::newRow("check") << QStringList{"check", "outline.txt"} << 1;
        QTest::newRow("check --json") << QStringList{"check", "outline.txt", "--json"} << 1;
        QTest::newRow("export") << QStringList{"export", "outline.txt", "--to", "csv"} << 2;
        QTest::newRow("render") << QStringList{"render", "outline.txt", "picture.bmp", "out.png"} << 2;
    }
    void malformedFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), " 1 \r\n 120 \r\n 45 \r\n 7 \n 300 \r\n");
        writeFile(folder, QStringLiteral("picture.bmp"), bitmapFile(BitmapKind::Rgb24, {8, 8}));
        const Run run = runTool(arguments);
        QCOMPARE(run.status, status);
        const QString where = QStringLiteral("line 4, byte 4: expected CR LF at the end of the line, found LF alone");
        if (arguments.contains(QStringLiteral("--json"))) {
            const QJsonObject format = QJsonDocument::fromJson(run.out).object()["format"].toObject();
            QCOMPARE(format, (QJsonObject{{"ok", false}, {"line", 4}, {"byte", 4}, {"message", where.mid(16)}}));
        } else if (status == 1) {
            // The place of the fault is the whole report. Nothing is said about winding or area,
            // as there is no outline to measure.
            QCOMPARE(lines(run.out), (QStringList{"outline.txt: " + where, "1 problem found"}));
        } else {
            QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("quorvane-outline: outline.txt: %1\n").arg(where));
            QVERIFY(run.out.isEmpty());
            // The render must leave no picture behind, not even an empty one.
            QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("out.png"))));
        }
    }

    void badUsageAndUnreadableInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Only the start of the message after the program's name is given, since some messages go
        // on with details a row does not need.
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QStringList{} << "no command given";
        // The commands, options and files are tried in roughly the order in which a command line
        // is understood: first no command, then a wrong one, then the number of files, the options
        // and at last the files themselves.
        QTest::newRow("unknown command") << QStringList{"lint", "outline.txt"} << "unknown command 'lint'";
        QTest::newRow("no file") << QStringList{"check"} << "check takes one file or more, not 0";
        QTest::newRow("render, two files") << QStringList{"render", "outline.txt", "picture.bmp"} << "render takes 3 files, not 2";
        QTest::newRow("unknown option") << QStringList{"check", "outline.txt", "--fast"} << "check takes no option '--fast'";
        // --to is a known option, but of export. Options are judged for each command, so the
        // refusal is the same as for one that does not exist.
        QTest::newRow("another command's option") << QStringList{"check", "outline.txt", "--to", "svg"} << "check takes no option '--to'";
        QTest::newRow("short option") << QStringList{"check", "-j", "outline.txt"} << "unknown option '-j'";
        QTest::newRow("value missing") << QStringList{"check", "outline.txt", "--image"} << "--image needs a value";
        QTest::newRow("no crossings asked for") << QStringList{"check", "outline.txt", "--max-crossings", "0"} << "--max-crossings takes";
        QTest::newRow("no format") << QStringList{"export", "outline.txt"} << "export needs --to json, svg, csv, godot, box2d, box2d-cpp, matter, tiled or godot-shape";
        QTest::newRow("unknown format") << QStringList{"export", "outline.txt", "--to", "xml"} << "--to takes json, svg, csv, godot, box2d, box2d-cpp, matter, tiled or godot-shape, not 'xml'";
        QTest::newRow("origin, one number") << QStringList{"export", "outline.txt", "--to", "csv", "--origin", "5"} << "--origin takes X,Y";
        QTest::newRow("origin, three numbers") << QStringList{"export", "outline.txt", "--to", "csv", "--origin=1,2,3"} << "--origin takes X,Y";
        // Only plain decimals are taken. 1e-2 is refused for its form, although 0.01 is accepted
        // by an export row further down.
        QTest::newRow("scale with an exponent") << QStringList{"export", "outline.txt", "--to", "csv", "--scale", "1e-2"} << "--scale takes";
        // Ten decimals are too many, while a scale of nine decimals is used in an export row and
        // worked out exactly.
        QTest::newRow("scale, ten decimals") << QStringList{"export", "outline.txt", "--to", "csv", "--scale", "0.0000000001"} << "--scale takes";
        QTest::newRow("missing file") << QStringList{"check", "missing.txt"} << "cannot open missing.txt: No such file or directory";
        // Refused before it is opened, so the same on every system.
        QTest::newRow("folder") << QStringList{"export", ".", "--to", "json"} << "cannot read .: Is a directory";
        QTest::newRow("missing picture") << QStringList{"check", "outline.txt", "--image", "none.bmp"} << "cannot open none.bmp";
        // The outline is given in the picture's place. The format is judged by contents, so the
        // tool gets as far as finding none it knows.
        QTest::newRow("not a picture") << QStringList{"render", "outline.txt", "outline.txt", "out.png"}
                                       << "cannot load the picture outline.txt: not a picture of a known format";
        // The inputs are fine here, and the failure comes only on writing. It ends with the same
        // status 2 as a wrong command line.
        QTest::newRow("output folder missing") << QStringList{"render", "outline.txt", "picture.bmp", "no/out.png"} << "cannot write no/out.png";
    }
    void badUsageAndUnreadableInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(Triangle));
        writeFile(folder, QStringLiteral("picture.bmp"), bitmapFile(BitmapKind::Rgb24, {64, 48}));
        const Run run = runTool(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith("quorvane-outline: " + message.toUtf8()), run.err.constData());
        // Nothing may reach standard output on failure, or a script that pipes it on would take
        // the rest for a result.
        QVERIFY(run.out.isEmpty());
    }

    // Numbers take digits alone, "--" ends the options for help too, and every refusal of the
    // command line comes with the command's usage line.
    void strictCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The usage line expected after the message, without the program's name. Empty means that
        // no usage follows, because the command line itself was in order.
        QTest::addColumn<QString>("usage");
        // The usage texts are spelled out here and compared in full, so a change to an option has
        // to be made in both places.
        const QString check = QStringLiteral("check FILE... [--image PICTURE] [--json] [--max-crossings N]");
        const QString exportUsage =
            QStringLiteral("export FILE --to FORMAT [--origin X,Y] [--flip-y] [--scale S] [--image PICTURE] "
                           "[--winding cw|ccw] [--convex [--max-vertices N]] | export --each FILE... --to FORMAT [--force] [...]");
        const QString simplifyUsage = QStringLiteral("simplify FILE OUT [--tolerance PX]");
        const QString traceUsage = QStringLiteral(
            "trace PICTURE OUT [--alpha-threshold A] [--tolerance PX] [--max-vertices N] [--background COLOUR] "
            "[--colour-tolerance T] [--component largest|all] | trace --each PICTURE... [--force] [...]");
        // After "--" the argument -h is a file name, so the tool looks for a file called that.
        // This is a failed read, not a wrong command line, and so carries no usage.
        QTest::newRow("help after --") << QStringList{"check", "--", "-h"} << "cannot open -h: No such file or directory" << QString();
        QTest::newRow("plus sign") << QStringList{"check", "outline.txt", "--max-crossings", "+5"} << "--max-crossings takes" << check;
        QTest::newRow("blank before") << QStringList{"check", "outline.txt", "--max-crossings", " 5"} << "--max-crossings takes" << check;
        // A blank after the number is refused as well as one before it, and the joined form
        // follows the same rule as the separate one.
        QTest::newRow("blank after") << QStringList{"check", "outline.txt", "--max-crossings=5 "} << "--max-crossings takes" << check;
        QTest::newRow("hex") << QStringList{"check", "outline.txt", "--max-crossings", "0x10"} << "--max-crossings takes" << check;
        QTest::newRow("too many") << QStringList{"check", "outline.txt", "--max-crossings", "1000001"} << "--max-crossings takes" << check;
        // Zero is refused in both spellings, as 0 and as 0.0: it would collapse the outline into
        // one point. So the check has to look at the value, not at the text.
        QTest::newRow("scale 0") << QStringList{"export", "outline.txt", "--to", "csv", "--scale", "0"} << "--scale takes a positive" << exportUsage;
        QTest::newRow("scale 0.0") << QStringList{"export", "outline.txt", "--to", "csv", "--scale=0.0"} << "--scale takes a positive" << exportUsage;
        QTest::newRow("negative scale") << QStringList{"export", "outline.txt", "--to", "csv", "--scale", "-1"} << "--scale takes a positive" << exportUsage;
        QTest::newRow("scale with a plus") << QStringList{"export", "outline.txt", "--to", "csv", "--scale", "+2"} << "--scale takes a positive" << exportUsage;
        QTest::newRow("origin with a blank") << QStringList{"export", "outline.txt", "--to", "csv", "--origin", "1, 2"} << "--origin takes X,Y" << exportUsage;
        QTest::newRow("origin with a plus") << QStringList{"export", "outline.txt", "--to", "csv", "--origin", "+1,2"} << "--origin takes X,Y" << exportUsage;
        // A second --to is an error and does not silently override the first, even though each of
        // the two values is valid.
        QTest::newRow("given twice") << QStringList{"export", "outline.txt", "--to", "csv", "--to", "json"} << "--to is given twice" << exportUsage;
        QTest::newRow("unknown option") << QStringList{"check", "outline.txt", "--fast"} << "check takes no option '--fast'" << check;
        QTest::newRow("picture from standard input") << QStringList{"check", "outline.txt", "--image", "-"} << "--image takes a picture file" << check;
        QTest::newRow("winding sideways") << QStringList{"export", "outline.txt", "--to", "json", "--winding", "up"} << "--winding takes cw or ccw" << exportUsage;
        // The limit applies to the pieces that --convex makes, so without --convex it is refused
        // and not quietly ignored.
        QTest::newRow("piece limit without pieces") << QStringList{"export", "outline.txt", "--to", "json", "--max-vertices", "8"} << "--max-vertices goes with --convex" << exportUsage;
        // No polygon has fewer than three corners, so 2 is the nearest value below the range.
        QTest::newRow("pieces of two corners") << QStringList{"export", "outline.txt", "--to", "json", "--convex", "--max-vertices", "2"} << "--max-vertices takes a whole number from 3" << exportUsage;
        QTest::newRow("negative tolerance") << QStringList{"simplify", "outline.txt", "out.txt", "--tolerance", "-1"} << "--tolerance takes" << simplifyUsage;
        QTest::newRow("simplify without OUT") << QStringList{"simplify", "outline.txt"} << "simplify takes 2 files, not 1" << simplifyUsage;
        // Without --each the results of two files would run into each other on standard output, so
        // the number of files is refused before either is read.
        QTest::newRow("export of two without --each") << QStringList{"export", "outline.txt", "outline.txt", "--to", "json"} << "export takes one file without --each, not 2" << exportUsage;
        // --each derives the output's name from the input's, and standard input has no name to
        // derive one from.
        QTest::newRow("each from standard input") << QStringList{"export", "--each", "-", "--to", "json"} << "--each writes each file beside its own" << exportUsage;
        // outline.txt is no picture, yet the complaint is about the option. Options are checked
        // before the file is opened, and the trace rows below rely on that order too.
        QTest::newRow("alpha threshold 0") << QStringList{"trace", "outline.txt", "out.txt", "--alpha-threshold", "0"} << "--alpha-threshold takes" << traceUsage;
        QTest::newRow("unknown component") << QStringList{"trace", "outline.txt", "out.txt", "--component", "smallest"} << "--component takes largest or all" << traceUsage;
        // --component all can give several outlines, each for a file of its own, which a single
        // output stream cannot keep apart.
        QTest::newRow("every region to standard output") << QStringList{"trace", "outline.txt", "-", "--component", "all"} << "--component all writes files" << traceUsage;
        QTest::newRow("winding sideways") << QStringList{"export", "outline.txt", "--to", "json", "--winding", "up"} << "--winding takes cw or ccw" << exportUsage;
        QTest::newRow("piece limit without pieces") << QStringList{"export", "outline.txt", "--to", "json", "--max-vertices", "8"} << "--max-vertices goes with --convex" << exportUsage;
        QTest::newRow("pieces of two corners") << QStringList{"export", "outline.txt", "--to", "json", "--convex", "--max-vertices", "2"} << "--max-vertices takes a whole number from 3" << exportUsage;
        QTest::newRow("negative tolerance") << QStringList{"simplify", "outline.txt", "out.txt", "--tolerance", "-1"} << "--tolerance takes" << simplifyUsage;
        QTest::newRow("simplify without OUT") << QStringList{"simplify", "outline.txt"} << "simplify takes 2 files, not 1" << simplifyUsage;
        QTest::newRow("export of two without --each") << QStringList{"export", "outline.txt", "outline.txt", "--to", "json"} << "export takes one file without --each, not 2" << exportUsage;
        QTest::newRow("each from standard input") << QStringList{"export", "--each", "-", "--to", "json"} << "--each writes each file beside its own" << exportUsage;
        QTest::newRow("alpha threshold 0") << QStringList{"trace", "outline.txt", "out.txt", "--alpha-threshold", "0"} << "--alpha-threshold takes" << traceUsage;
        QTest::newRow("unknown component") << QStringList{"trace", "outline.txt", "out.txt", "--component", "smallest"} << "--component takes largest or all" << traceUsage;
        QTest::newRow("every region to standard output") << QStringList{"trace", "outline.txt", "-", "--component", "all"} << "--component all writes files" << traceUsage;
        // Overwriting is held back only for the names --each makes up. With OUT named by the user
        // there is nothing for --force to permit.
        QTest::newRow("force without each") << QStringList{"trace", "outline.txt", "out.txt", "--force"} << "--force goes with --each" << traceUsage;
        QTest::newRow("background no colour") << QStringList{"trace", "outline.txt", "out.txt", "--background", "bluish"} << "--background takes a colour" << traceUsage;
        // Eight digits would be read by Qt as a colour with alpha in front. The background is
        // compared as a plain colour, so such a value is refused and its alpha not dropped in
        // silence.
        QTest::newRow("background with alpha") << QStringList{"trace", "outline.txt", "out.txt", "--background", "#800000ff"} << "--background takes a colour" << traceUsage;
        QTest::newRow("background of 12 digits") << QStringList{"trace", "outline.txt", "out.txt", "--background", "#00000000ffff"} << "--background takes a colour" << traceUsage;
        // Colour channels run from 0 to 255, so 256 is the first value too large.
        QTest::newRow("colour tolerance 256") << QStringList{"trace", "outline.txt", "out.txt", "--colour-tolerance", "256"} << "--colour-tolerance takes a whole number from 0 to 255" << traceUsage;
        // With no valid command there is no usage of its own to show, so the general one is
        // printed.
        QTest::newRow("unknown command") << QStringList{"lint", "outline.txt"} << "unknown command 'lint'" << "COMMAND FILE [OPTIONS]";
    }
    // The commands that turn an outline into what a physics engine takes, and make one.
    void piecesWindingSimplifyAndTrace()
    {
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        // An L, clockwise on the picture, with a vertex on the straight line of its bottom.
        writeFile(folder, QStringLiteral("l.txt"), collisionFile({{10, 10}, {20, 10}, {20, 30}, {40, 30}, {40, 40}, {25, 40}, {10, 40}}));
        // The L has a single inward corner, at (20, 30), so one cut there is enough for two convex
        // pieces.
        Run run = runTool({"export", "l.txt", "--to", "json", "--convex"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count("[["), 2); // two pieces, and no corner on a straight line
        QVERIFY(!run.out.contains("[25, 40]"));
        run = runTool({"export", "l.txt", "--to", "csv", "--winding", "ccw"});
        // Vertex 0 stays first and the rest follow in reverse. The winding changes while the
        // starting point is kept, and (25, 40) remains because only --convex and simplify drop it.
        QCOMPARE(run.out, QByteArray("x,y\r\n10,10\r\n10,40\r\n25,40\r\n40,40\r\n40,30\r\n20,30\r\n20,10\r\n"));
        // The first 17 bytes are the heading and the first two points: 5 + 7 + 5. The outline is
        // clockwise already, so the order has to be the one it was given in.
        QCOMPARE(runTool({"export", "l.txt", "--to", "csv", "--winding", "cw"}).out.left(17), QByteArray("x,y\r\n10,10\r\n20,10"));

        // Edge 0 from (10, 10) to (50, 50) and edge 2 from (50, 10) to (10, 50) cross at (30, 30).
        // An outline that crosses itself has no clear inside to divide, so the export fails and
        // names the edges.
        writeFile(folder, QStringLiteral("bow.txt"), collisionFile({{10, 10}, {50, 50}, {50, 10}, {10, 50}}));
        run = runTool({"export", "bow.txt", "--to", "json", "--convex"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("bow.txt: no convex pieces: edges 0 and 2 meet"), run.err.constData());

        // Without a tolerance given, simplify removes only (25, 40), which lies on the line from
        // (40, 40) to (10, 40). The six real corners keep their places and order.
        QCOMPARE(runTool({"simplify", "l.txt", "simple.txt"}).status, 0);
        QCOMPARE(readFile(folder.filePath(QStringLiteral("simple.txt"))),
                 collisionFile({{10, 10}, {20, 10}, {20, 30}, {40, 30}, {40, 40}, {10, 40}}));

        QImage sprite(64, 48, QImage::Format_ARGB32);
        sprite.fill(Qt::transparent);
        // The painter is a temporary that ends with this statement, so the image is complete and
        // free to be saved on the next line.
        QPainter(&sprite).fillRect(QRect(8, 4, 30, 20), Qt::black);
        QVERIFY(sprite.save(folder.filePath(QStringLiteral("sprite.png"))));
        QCOMPARE(runTool({"trace", "sprite.png", "traced.txt"}).status, 0);
        // The outline follows the outer borders of the pixels: 8 + 30 = 38 and 4 + 20 = 24, one
        // beyond the last black column 37 and row 23.
        QCOMPARE(readFile(folder.filePath(QStringLiteral("traced.txt"))), collisionFile({{8, 4}, {38, 4}, {38, 24}, {8, 24}}));
        // A traced outline goes through check as it is, with no repeated, unset or crossing parts.
        QCOMPARE(runTool({"check", "traced.txt"}).status, 0);
    }

    // A sprite without alpha, a JPEG above all: every colour but the background's, within a
    // tolerance, and a warning (the trace still made) where the border is not all background.
    void traceWithoutAlpha_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QStringList>("options");
        // Whether the border warning is expected. The trace itself has to succeed in each row,
        // warned or not.
        QTest::addColumn<bool>("warned");
        const QImage drawn = sprites::quadrilateralOnBlue();
        QTest::newRow("JPEG at quality 85") << encodedPicture(drawn, "jpeg", false, 85) << QStringList{} << false;
        QTest::newRow("JPEG, tolerance given") << encodedPicture(drawn, "jpeg", false, 85) << QStringList{"--colour-tolerance", "100"} << false;
        // The top-left pixel is the sprite's, so the background is named.
        QImage cornered = drawn;
        QPainter(&cornered).fillRect(QRect(0, 0, 3, 3), QColor(255, 255, 0));
        // The same blue is written in three ways in these rows. The yellow patch in the corner
        // lies on the border, so the warning comes even though the background was named.
        QTest::newRow("background as #RRGGBB") << encodedPicture(cornered, "png") << QStringList{"--background", "#0000ff"} << true;
        QTest::newRow("background as #RGB") << encodedPicture(cornered, "png") << QStringList{"--background=#00f"} << true;
        QTest::newRow("background by name") << encodedPicture(cornered, "png") << QStringList{"--background", "blue"} << true;
        QImage bordering = drawn;
        // A patch of 100 square pixels, small against a sprite of more than 7000, so the area
        // still fits the 10 percent allowed below.
        QPainter(&bordering).fillRect(QRect(150, 50, 10, 10), QColor(255, 255, 0));
        QTest::newRow("JPEG, the sprite at the border") << encodedPicture(bordering, "jpeg", false, 85) << QStringList{} << true;
    }
    void traceWithoutAlpha()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QStringList, options);
        QFETCH(bool, warned);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        // The same drawing, saved without loss and traced first, supplies the area that each row
        // is measured against.
        writeFile(folder, QStringLiteral("drawn.png"), encodedPicture(sprites::quadrilateralOnBlue(), "png"));
        QCOMPARE(runTool({"trace", "drawn.png", "drawn.txt"}).status, 0);
        const double drawn = checkFigure(runTool({"check", "drawn.txt"}).out, "area: ([0-9.]+) square pixels");
        // Guards the comparison further down: a pattern that failed to match would give 0, and a
        // reference of 0 would make the tolerance 0 too.
        QVERIFY(drawn > 7000);

        // The name has no extension, so the format has to be recognised from the bytes.
        writeFile(folder, QStringLiteral("sprite"), picture);
        const Run run = runTool(QStringList{"trace", "sprite", "traced.txt"} + options);
        QCOMPARE(run.status, 0);
        // Comparing with the flag checks both directions, so a warning where none is due fails as
        // well as a missing one.
        QVERIFY2(run.err.startsWith("quorvane-outline: warning: sprite: ") == warned, run.err.constData());
        // Only the beginning of the colour is compared, with red and green at 0. A JPEG may bring
        // back the blue a little off.
        if (warned)
            QVERIFY2(run.err.contains("pixels on the picture's border are not the background's colour (#0000"), run.err.constData());
        const double traced = checkFigure(runTool({"check", "traced.txt"}).out, "area: ([0-9.]+) square pixels");
        // Compression blurs the sprite's edge, so vertices may shift. The area is compared
        // instead, and 10 percent is allowed in either direction.
        QVERIFY2(std::abs(traced - drawn) <= 0.1 * drawn, qPrintable(QStringLiteral("%1 square pixels against %2").arg(traced).arg(drawn)));
    }

    // --max-vertices N: N vertices, or nearly, where the tolerance leaves more.
    void traceVertexLimit_data()
    {
        QTest::addColumn<int>("limit");
        // A low and a high limit: the first forces the outline to be made much coarser, the second
        // leaves room for detail that must not be thrown away needlessly.
        for (const int limit : {10, 64})
            QTest::addRow("%d", limit) << limit;
    }
    void traceVertexLimit()
    {
        QFETCH(int, limit);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        // A shape with curved lobes has no natural small number of corners, so the limit and not
        // the tolerance decides how many remain.
        QVERIFY(sprites::lobedBlob(13, 300).save(folder.filePath(QStringLiteral("blob.png"))));
        QCOMPARE(runTool({"trace", "blob.png", "blob.txt", "--max-vertices", QString::number(limit)}).status, 0);
        const Run check = runTool({"check", "blob.txt"});
        QCOMPARE(check.status, 0);
        const double vertices = checkFigure(check.out, "blob.txt: ([0-9]+) vertices");
        // The lower bound keeps the trace from passing with far too few vertices: 10 allows 9 or
        // 10, and 64 allows 58 to 64.
        QVERIFY2(vertices <= limit && vertices >= 0.9 * limit, check.out.constData());
    }

#ifndef Q_OS_WIN
    // A trace keeps one bit a pixel of the picture, and the picture itself only while that is
    // made: its peak of memory above a trace of a tiny sprite is the picture's size, and little
    // more, as a load of the program's own is.
    void traceHoldsThePictureOnce()
    {
        QTemporaryDir folder;
        // Traces a sprite of the given side and returns the child's peak of resident memory, or -1
        // if the sprite could not be saved or the tool did not end with status 0.
        const auto peakKib = [&folder](int side) {
            const QString picture = folder.filePath(QStringLiteral("sprite-%1.png").arg(side));
            if (!sprites::lobedBlob(13, side).save(picture))
                return -1L;
            // These byte arrays have to outlive the spawn, since the argument list below points
            // into them.
            const QByteArray tool = QFile::encodeName(OutlineTool), in = QFile::encodeName(picture),
                             out = QFile::encodeName(folder.filePath(QStringLiteral("traced.txt")));
            // The list ends with a null pointer, as posix_spawn requires. The casts are there
            // because its parameter is not const.
            char *arguments[] = {const_cast<char *>(tool.constData()), const_cast<char *>("trace"), const_cast<char *>(in.constData()),
                                 const_cast<char *>(out.constData()), nullptr};
            pid_t child = 0;
            int status = 0;
            rusage usage{};
            // wait4 reports the resources of this one child. The totals kept for all children
            // would hold the highest peak so far, and QProcess offers no such figure.
            if (posix_spawn(&child, tool.constData(), nullptr, nullptr, arguments, environ) != 0
                || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return -1L;
            // Linux gives this figure in KiB, the unit that pictureKib below is in.
            return long(usage.ru_maxrss);
        };
        // The tiny sprite measures what the program and its libraries take anyway. Subtracting it
        // leaves what the large picture adds.
        const long tiny = peakKib(16), large = peakKib(4096);
        QVERIFY(tiny > 0 && large > 0);
        // 4096 x 4096 pixels of 4 bytes are 65536 KiB, so the bound is 81920 KiB. A second copy of
        // the picture would need 131072 and go clearly over.
        const double pictureKib = 4096.0 * 4096 * 4 / 1024;
        QVERIFY2(double(large - tiny) <= 1.25 * pictureKib,
                 qPrintable(QStringLiteral("%1 KiB above a tiny sprite's, for a picture of %2 KiB").arg(large - tiny).arg(pictureKib)));
    }
#endif

    // Several files: each reported on its own, in the order given, the worst status for all.
    void checkSeveralFiles()
    {
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("a.txt"), collisionFile(Triangle));
        writeFile(folder, QStringLiteral("b.txt"), collisionFile({{10, 10}, {50, 50}, {50, 10}, {10, 50}}));
        writeFile(folder, QStringLiteral("c.txt"), collisionFile(Triangle));
        // The missing file stands before a good one, so the test shows that a failure does not end
        // the run: c.txt has to be reported after it.
        Run run = runTool({"check", "a.txt", "b.txt", "missing.txt", "c.txt"});
        // One file gives 0, one 1 and one 2. The highest wins, whatever order they come in.
        QCOMPARE(run.status, 2);
        const QString out = QString::fromUtf8(run.out);
        QVERIFY(out.indexOf(QLatin1String("a.txt:")) < out.indexOf(QLatin1String("b.txt:")));
        QVERIFY(out.indexOf(QLatin1String("b.txt:")) < out.indexOf(QLatin1String("c.txt:")));
        QVERIFY2(run.err.contains("cannot open missing.txt"), run.err.constData());
        QCOMPARE(runTool({"check", "a.txt", "b.txt"}).status, 1);
        QCOMPARE(runTool({"check", "a.txt", "c.txt"}).status, 0);
        run = runTool({"check", "a.txt", "b.txt", "--json"});
        // With several files the JSON is an array with one report each, in the order given. A
        // single file gives the bare object, as checkJsonForScripts reads it.
        const QJsonArray reports = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports[1].toObject().value(QLatin1String("file")).toString(), QStringLiteral("b.txt"));
    }

    // --each: every file written beside its own, one failure reported and the others done.
    void exportAndTraceEach()
    {
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("a.txt"), collisionFile(Triangle));
        writeFile(folder, QStringLiteral("bow.txt"), collisionFile({{10, 10}, {50, 50}, {50, 10}, {10, 50}}));
        writeFile(folder, QStringLiteral("c.txt"), collisionFile(Triangle));
        // The file that cannot be divided stands in the middle, so files on both sides of it show
        // whether the others are still exported.
        Run run = runTool({"export", "--each", "a.txt", "bow.txt", "c.txt", "--to", "box2d"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("bow.txt: no convex pieces"), run.err.constData());
        // The format supplies the ending: a.txt becomes a.box2d.json, so exports in different JSON
        // formats do not collide.
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("a.box2d.json"))));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("c.box2d.json"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("bow.box2d.json"))));
        // The file has to hold the same bytes that a single export prints, so both ways of
        // exporting give one result.
        QCOMPARE(readFile(folder.filePath(QStringLiteral("a.box2d.json"))), runTool({"export", "a.txt", "--to", "box2d"}).out);

        QImage sprite(32, 32, QImage::Format_ARGB32);
        sprite.fill(Qt::transparent);
        QPainter(&sprite).fillRect(QRect(4, 4, 10, 10), Qt::black);
        for (const char *name : {"one.png", "two.png"})
            QVERIFY(sprite.save(folder.filePath(QString::fromLatin1(name))));
        // trace takes the ending .txt for its results. No output is named, and both are looked for
        // beside their pictures.
        QCOMPARE(runTool({"trace", "--each", "one.png", "two.png"}).status, 0);
        for (const char *name : {"one.txt", "two.txt"})
            QCOMPARE(readFile(folder.filePath(QString::fromLatin1(name))), collisionFile({{4, 4}, {14, 4}, {14, 14}, {4, 14}}));
    }

    // --each writes beside each input but never over what is there without --force (a traced
    // outline may have been refined by hand since), never one file for two inputs and never
    // over an input; those two are refused before anything is written. The folder starts with
    // `setup`: a sprite of two regions for a picture, a triangle for an outline, "name=text"
    // for a hand-made file, "name->target" a symbolic link, "name=>target" a hard link (both
    // POSIX only).
    void eachKeepsWhatIsThere_data()
    {
        // Each entry is one file to create, in the notation described above. The test tells the
        // kinds apart by the marks in the text.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // The first line of standard error after the program's name. Empty means that nothing may
        // be printed there.
        QTest::addColumn<QString>("said");
        // Compared with a listing sorted by name, so the entries have to be written in that order
        // here.
        QTest::addColumn<QStringList>("after"); // every file in the folder afterwards
        QTest::addColumn<QStringList>("replaced"); // those of setup whose bytes change
        // Used by the rows in which hero.txt is already taken, once by a file and once by a link.
        const QString exists = QStringLiteral("cannot write hero.txt: it exists already (--force replaces it)");
        QTest::newRow("trace keeps a refined outline")
            << QStringList{"hero.png", "hero.txt=refined"} << QStringList{"trace", "--each", "hero.png"} << 2 << exists
            << QStringList{"hero.png", "hero.txt"} << QStringList{};
        QTest::newRow("trace --force replaces it")
            << QStringList{"hero.png", "hero.txt=refined"} << QStringList{"trace", "--each", "hero.png", "--force"} << 0 << QString()
            << QStringList{"hero.png", "hero.txt"} << QStringList{"hero.txt"};
        // The sprite has two regions, which would go to hero.txt and hero-2.txt. The second is
        // taken, so the first is not written either, and no half set of outlines is left.
        QTest::newRow("a further region there: none written")
            << QStringList{"hero.png", "hero-2.txt=refined"} << QStringList{"trace", "--each", "hero.png", "--component", "all"} << 2
            << "cannot write hero-2.txt: it exists already (--force replaces it)" << QStringList{"hero-2.txt", "hero.png"} << QStringList{};
        // a.json is kept and reported while b.json is written. A name already taken stops that one
        // file, not the whole run.
        QTest::newRow("one kept, the others written")
            << QStringList{"a.txt", "b.txt", "a.json=mine"} << QStringList{"export", "--each", "a.txt", "b.txt", "--to", "json"} << 2
            << "cannot write a.json: it exists already (--force replaces it)" << QStringList{"a.json", "a.txt", "b.json", "b.txt"}
            << QStringList{};
        // Both names lose their ending and become x.txt. This is seen before writing starts, so
        // neither result exists afterwards.
        QTest::newRow("two pictures, one outline")
            << QStringList{"x.png", "x.bmp"} << QStringList{"trace", "--each", "x.png", "x.bmp"} << 2
            << "x.png and x.bmp would both be written to x.txt" << QStringList{"x.bmp", "x.png"} << QStringList{};
        QTest::newRow("two outlines, one export")
            << QStringList{"a.txt", "a.csv"} << QStringList{"export", "--each", "a.txt", "a.csv", "--to", "json"} << 2
            << "a.txt and a.csv would both be written to a.json" << QStringList{"a.csv", "a.txt"} << QStringList{};
        // The two names differ as text but lead to one place, so comparing the arguments as
        // written would not find the clash.
        QTest::newRow("one outline named twice")
            << QStringList{"a.txt"} << QStringList{"export", "--each", "a.txt", "./a.txt", "--to", "json"} << 2
            << "a.txt and ./a.txt would both be written to ./a.json" << QStringList{"a.txt"} << QStringList{};
        // --force allows old results to be replaced, not the files being read, so the input is
        // kept even with it.
        QTest::newRow("its own input")
            << QStringList{"self.json"} << QStringList{"export", "--each", "self.json", "--to", "json", "--force"} << 2
            << "the result of self.json would go to self.json, one of the files given" << QStringList{"self.json"} << QStringList{};
        // a.json is not the input of the file being exported, but it is one the same run still has
        // to read.
        QTest::newRow("another's input")
            << QStringList{"a.txt", "a.json"} << QStringList{"export", "--each", "a.txt", "a.json", "--to", "json"} << 2
            << "the result of a.txt would go to a.json, one of the files given" << QStringList{"a.json", "a.txt"} << QStringList{};
#ifndef Q_OS_WIN
        // The link's target does not exist, so a simple test for existence would call the name
        // free, and writing would create the target through the link.
        QTest::newRow("a link that leads nowhere is kept")
            << QStringList{"hero.png", "hero.txt->gone.txt"} << QStringList{"trace", "--each", "hero.png"} << 2 << exists
            << QStringList{"hero.png", "hero.txt"} << QStringList{};
        // Writing a.json would follow the link and overwrite a.txt, the input. The message
        // therefore names the place the link leads to.
        QTest::newRow("its input through a link")
            << QStringList{"a.txt", "a.json->a.txt"} << QStringList{"export", "--each", "a.txt", "--to", "json", "--force"} << 2
            << "the result of a.txt would go to a.txt, one of the files given" << QStringList{"a.json", "a.txt"} << QStringList{};
        // y.json does not exist yet, so there is no file to compare. The link has to be followed
        // by name to see that x.txt and y.txt would both end up there.
        QTest::newRow("two results through a link that leads nowhere")
            << QStringList{"x.txt", "y.txt", "x.json->y.json"} << QStringList{"export", "--each", "x.txt", "y.txt", "--to", "json", "--force"} << 2
            << "x.txt and y.txt would both be written to y.json" << QStringList{"x.json", "x.txt", "y.txt"} << QStringList{};
        // Two links have to be followed in turn, from hero.txt to link.txt to x.txt, and the last
        // is the very name the second picture's outline would get.
        QTest::newRow("two results through a chain of links that leads nowhere")
            << QStringList{"hero.png", "x.png", "hero.txt->link.txt", "link.txt->x.txt"}
            << QStringList{"trace", "--each", "hero.png", "x.png", "--force"} << 2
            << "hero.png and x.png would both be written to x.txt" << QStringList{"hero.png", "hero.txt", "link.txt", "x.png"} << QStringList{};
        // A hard link is a second name for the same file and has no target to follow. The paths
        // differ in every respect, so only the file's identity on the disk shows that a.json is
        // the input.
        QTest::newRow("its input through a hard link")
            << QStringList{"a.txt", "a.json=>a.txt"} << QStringList{"export", "--each", "a.txt", "--to", "json", "--force"} << 2
            << "the result of a.txt would go to a.txt, one of the files given" << QStringList{"a.json", "a.txt"} << QStringList{};
#endif
    }
    void eachKeepsWhatIsThere()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(QStringList, after);
        QFETCH(QStringList, replaced);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        QImage sprite(32, 32, QImage::Format_ARGB32);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.fillRect(QRect(4, 4, 10, 10), Qt::black);
        painter.fillRect(QRect(20, 20, 4, 4), Qt::black);
        // The painter has to be finished before the image is saved. Its two rectangles do not
        // touch, so tracing finds two regions, the larger one being 10 x 10.
        painter.end();
        QHash<QString, QByteArray> before;
        for (const QString &entry : setup) {
            // An entry is split at both marks at once, and two parts mean that the mark was there.
            // Both links are tested for before the plain "=", because "=>" contains that character
            // too.
            const QStringList link = entry.split(QStringLiteral("->")), hard = entry.split(QStringLiteral("=>"));
            if (link.size() == 2) {
                // The target comes first in this call and the link's name second, the reverse of
                // the notation. The target is relative and is looked up from the folder the link
                // is in.
                QVERIFY(QFile::link(link[1], link[0]));
            } else if (hard.size() == 2) {
#ifndef Q_OS_WIN
                QCOMPARE(::link(QFile::encodeName(hard[1]).constData(), QFile::encodeName(hard[0]).constData()), 0);
#endif
            } else if (entry.contains(QLatin1Char('='))) {
                writeFile(folder, entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1).toUtf8());
            } else if (entry.endsWith(QLatin1String(".png")) || entry.endsWith(QLatin1String(".bmp"))) {
                QVERIFY(sprite.save(folder.filePath(entry)));
            } else {
                writeFile(folder, entry, collisionFile(Triangle));
            }
        }
        // QDir::System is needed to list links whose target does not exist. They would be missing
        // from both listings otherwise.
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::System))
            before.insert(name, readFile(folder.filePath(name)));
        const Run run = runTool(arguments);
        QCOMPARE(run.status, status);
        // value(0) gives an empty string if nothing was printed, so a row without a message also
        // checks that standard error is silent.
        QCOMPARE(lines(run.err).value(0), said.isEmpty() ? QString() : "quorvane-outline: " + said);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System, QDir::Name), after);
        // Changed has to equal listed, so a file that should have been replaced and was not fails
        // just like one overwritten by mistake. Files new to the folder are covered by the listing
        // above.
        for (auto file = before.cbegin(); file != before.cend(); ++file)
            QVERIFY2((readFile(folder.filePath(file.key())) != file.value()) == replaced.contains(file.key()), qPrintable(file.key()));
    }

    void strictCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(QString, usage);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(Triangle));
        const Run run = runTool(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        const QStringList said = lines(run.err);
        // Only the first line is compared by its beginning. What follows it is compared in full,
        // so nothing may be printed between the message and the usage.
        QVERIFY2(said.value(0).startsWith("quorvane-outline: " + message), run.err.constData());
        if (usage.isEmpty())
            QCOMPARE(said.size(), 1);
        else
            QCOMPARE(said.mid(1), (QStringList{"Usage: quorvane-outline " + usage, "Try 'quorvane-outline --help'."}));
    }

    // Whatever the outline, the stroke along the document's edges is drawn whole, and the
    // document has some width and height.
    void svgFrameHoldsTheStroke_data()
    {
        QTest::addColumn<Points>("outline");
        QTest::addColumn<QString>("frame");
        // The stroke is 1 wide, half of it on either side. Around (7, 9) that makes a frame from
        // 6.5 and 8.5, 1 x 1, where the bare bounding box would have no size at all.
        QTest::newRow("one vertex") << Points{{7, 9}} << "width=\"1\" height=\"1\" viewBox=\"6.5 8.5 1 1\"";
        // From X = 0 to 20 plus half a unit at each end gives a width of 21, starting at -0.5. The
        // height is the stroke's alone.
        QTest::newRow("level line") << Points{{0, 5}, {20, 5}, {10, 5}} << "width=\"21\" height=\"1\" viewBox=\"-0.5 4.5 21 1\"";
        // The same upright: Y from -4 to 6 is 10, plus 1 makes 11, starting at -4.5.
        QTest::newRow("upright line") << Points{{3, -4}, {3, 6}} << "width=\"1\" height=\"11\" viewBox=\"2.5 -4.5 1 11\"";
    }
    void svgFrameHoldsTheStroke()
    {
        QFETCH(Points, outline);
        QFETCH(QString, frame);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(outline));
        const Run run = runTool({"export", "outline.txt", "--to", "svg"});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(frame.toUtf8()), run.out.constData());
    }

    // --image is read for its size alone: a small file whose header claims a large picture is
    // measured, not decoded, and a claim beyond what the program loads is refused as it is.
    void pictureSizeFromTheHeader_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // The real contents of the doctored files: pixel data for 64 x 48, under a header that
        // says something else.
        const QImage small = noisePicture({64, 48});
        // 16000 x 16000 at 4 bytes a pixel is about 977 MiB, just within the limit of 1024.
        // Decoding would find far too little data, so success shows that only the header was used.
        QTest::newRow("PNG claiming 16000 x 16000") << pngClaiming(small, {16000, 16000}) << 0 << "\"width\": 16000";
        QTest::newRow("JPEG claiming 16000 x 16000") << jpegClaiming(small, {16000, 16000}, false) << 0 << "\"width\": 16000";
        // The 54 bytes are the bitmap's headers and nothing of its pixels, so there is nothing to
        // decode here at all.
        QTest::newRow("bitmap header alone") << bitmapFile(BitmapKind::Rgb24, {16000, 16000}).left(54) << 0 << "\"width\": 16000";
        // Every kind of bitmap the program loads, measured the same.
        for (BitmapKind kind : AllBitmapKinds)
            QTest::addRow("bitmap, %s", bitmapKindName(kind)) << bitmapFile(kind, {64, 48}) << 0 << "\"height\": 48";
        // 20000 x 20000 x 4 is 1,600,000,000 bytes, rounded to 1526 MiB. The square named in the
        // message, 16384 on a side, takes exactly 1024 MiB.
        QTest::newRow("beyond the program's budget") << pngClaiming(small, {20000, 20000}) << 2
                                                       << "cannot load the picture picture: too large: 20000 x 20000 pixels take 1526 MiB "
                                                          "at 4 bytes a pixel, beyond the limit of 1024 MiB (a square of 16384 x 16384)";
        // At 10 rows this is a small picture in memory, so only the limit on the side can refuse
        // it. 32767 is the largest coordinate a vertex can have.
        QTest::newRow("beyond the side's limit") << pngClaiming(small, {40000, 10}) << 2
                                                 << "cannot load the picture picture: too large: 40000 x 10 pixels, beyond the limit of 32767 on a side";
        QTest::newRow("no picture") << QByteArray(" 0 \r\n 1 \r\n 1 \r\n") << 2
                                    << "cannot load the picture picture: not a picture of a known format";
    }
    void pictureSizeFromTheHeader()
    {
        QFETCH(QByteArray, picture);
        QFETCH(int, status);
        QFETCH(QString, said);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(Triangle));
        writeFile(folder, QStringLiteral("picture"), picture);
        const Run run = runTool({"check", "outline.txt", "--json", "--image", "picture"});
        QCOMPARE(run.status, status);
        // The status decides which stream to search: the JSON on success, the message on failure.
        // Both are shown if the text is not found.
        QVERIFY2((status == 0 ? run.out : run.err).contains(said.toUtf8()), (run.out + run.err).constData());
    }

    // The tool draws on a platform of its own at scale 1, whatever the desktop's settings say,
    // and where the desktop's platform cannot start, it still runs.
    void desktopSettingsChangeNothing_data()
    {
        // Variables to add, each as name=value, with %1 standing for the test's folder. The second
        // column lists those to remove.
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<QStringList>("unset");
        QTest::newRow("X11, no server") << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:97"} << QStringList{};
        QTest::newRow("Wayland, no compositor")
            << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=quorvane-none"} << QStringList{"DISPLAY"};
        // Obeying this would draw the review at twice the size or with different lines, so the
        // comparison of bytes below would catch it.
        QTest::newRow("scale 2") << QStringList{"QT_SCALE_FACTOR=2"} << QStringList{};
        QTest::newRow("screen scale 2") << QStringList{"QT_SCREEN_SCALE_FACTORS=2", "QT_AUTO_SCREEN_SCALE_FACTOR=0"} << QStringList{};
        // This asks for a platform without a display that nevertheless reports a screen of ratio
        // 2, described by the file written below.
        QTest::newRow("offscreen at ratio 2")
            << QStringList{"QT_QPA_PLATFORM=offscreen:configfile=%1/ratio-2.json"} << QStringList{};
        QTest::newRow("no display, no platform") << QStringList{} << QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    }
    void desktopSettingsChangeNothing()
    {
        QFETCH(QStringList, set);
        QFETCH(QStringList, unset);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(Triangle));
        writeFile(folder, QStringLiteral("picture.bmp"), bitmapFile(BitmapKind::Rgb24, {64, 48}));
        writeFile(folder, QStringLiteral("ratio-2.json"),
                  R"({"screens": [{"name": "hidpi", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "dpr": 2}]})");
        // The reference is rendered in the test's own environment, before any variable is changed
        // for the tool.
        QCOMPARE(runTool({"render", "outline.txt", "picture.bmp", "plain.png"}).status, 0);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The value is everything after the first equals sign, as the offscreen row has a second
        // one within its value.
        for (const QString &variable : set)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1).arg(folder.path()));
        for (const QString &variable : unset)
            environment.remove(variable);
        // The picture goes to standard output, so this also shows that "-" gives the same bytes as
        // a named file.
        const Run rendered = runTool({"render", "outline.txt", "picture.bmp", "-"}, {}, environment);
        QCOMPARE(rendered.status, 0);
        // A platform that fails to start would leave its complaint here even if the picture came
        // out right.
        QVERIFY2(rendered.err.isEmpty(), rendered.err.constData());
        QCOMPARE(rendered.out, readFile(folder.filePath(QStringLiteral("plain.png"))));
        const Run checked = runTool({"check", "outline.txt", "--image", "picture.bmp"}, {}, environment);
        QCOMPARE(checked.status, 0);
        QVERIFY2(checked.err.isEmpty(), checked.err.constData());
    }

#ifndef Q_OS_WIN
    // On a full disk: a render keeps the old file whole, and an export into a file there is a
    // failure, not a cut-off file and exit status 0.
    void fullDisk_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // %1 is the small disk's path, which is known only once it is mounted. The test fills it
        // in here and in the arguments.
        QTest::addColumn<QString>("said");
        QTest::newRow("render") << QStringList{"render", "outline.txt", "picture.bmp", "%1/review.png"} << "cannot write %1/review.png";
        QTest::newRow("export") << QStringList{"export", "outline.txt", "--to", "json"} << "cannot write the standard output: No space left on device";
        QTest::newRow("check --json") << QStringList{"check", "outline.txt", "--json"} << "cannot write the standard output: No space left on device";
        QTest::newRow("render to -") << QStringList{"render", "outline.txt", "picture.bmp", "-"} << "cannot write the standard output: No space left on device";
    }
    void fullDisk()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        // 100 KiB is room enough for the old review, and little enough to be filled at once. Where
        // it cannot be mounted the test is skipped and not failed.
        TinyFilesystem disk(100 * 1024);
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        std::vector<Vertex> many;
        // The points run from (0, 32767) to (32767, 0). None is (0, 0), so export does not refuse
        // the outline as unfinished before it gets to writing.
        for (int k = 0; k < 32768; ++k)
            many.push_back({int16_t(k), int16_t(32767 - k)});
        writeFile(folder, QStringLiteral("outline.txt"), collisionFileText(many, 32767));
        writeFile(folder, QStringLiteral("picture.bmp"), bitmapFile(BitmapKind::Rgb24, {300, 200}));
        const QByteArray old = "the old review";
        writeFile(disk.filePath(QStringLiteral("review.png")), old);
        // The old review has to be in place before this, as there is no room for it afterwards.
        disk.fill();
        for (QString &argument : arguments)
            argument = argument.arg(disk.path());
        // Standard output is a file on the full disk. The tool has to notice that its writes fail,
        // possibly only when the last of its buffered output is written out.
        const Run run = runTool(arguments, {}, QProcessEnvironment::systemEnvironment(), disk.filePath(QStringLiteral("out")));
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith("quorvane-outline: " + said.arg(disk.path()).toUtf8()), run.err.constData());
        // The old review can survive only if the new picture is not written straight over it. For
        // the rows that write to standard output it shows that the review was left alone.
        QCOMPARE(readFile(disk.filePath(QStringLiteral("review.png"))), old);
    }
#endif

    void helpAndVersion()
    {
        const Run help = runTool({"--help"});
        QCOMPARE(help.status, 0);
        for (const char *usage : {"  check FILE...", "  render FILE PICTURE OUT.png", "  export FILE --to FORMAT", "  simplify FILE OUT", "  trace PICTURE OUT"})
            QVERIFY(help.out.contains(usage));
        // --help after a command prints the same complete help, not a part for that command.
        QCOMPARE(runTool({"export", "--help"}).out, help.out);
        const Run version = runTool({"--version"});
        QCOMPARE(version.status, 0);
        // Compared in full with the line feed, so a new version number has to be entered here too.
        QCOMPARE(version.out, QByteArray("quorvane-outline 1.0.0\n"));
    }

    // Names in letters of no one code page: on Windows the arguments are read as wide strings.
    void anyFileName()
    {
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        // Chinese with Cyrillic in one name, accented Latin with Greek in the other. No single
        // 8-bit code page covers such a mixture, so a conversion through one would lose letters.
        const QString outline = QStringLiteral("outline \u4e2d\u0416.txt"), picture = QStringLiteral("picture \u00e9\u03a9.bmp");
        writeFile(folder, outline, collisionFile(Triangle));
        writeFile(folder, picture, bitmapFile(BitmapKind::Rgb24, {64, 48}));
        const Run checked = runTool({"check", outline, "--image", picture, "--json"});
        QCOMPARE(checked.status, 0);
        // The name has to come back whole in the JSON, which covers the way out as well as the way
        // in.
        QCOMPARE(QJsonDocument::fromJson(checked.out).object()["file"].toString(), outline);
        const QString review = QStringLiteral("review \u0436\u4e2d.png");
        const Run rendered = runTool({"render", outline, picture, review});
        QCOMPARE(rendered.status, 0);
        QVERIFY2(rendered.err.isEmpty(), rendered.err.constData());
        // Reading the review under its own name shows that the output file was created with that
        // name and not with replaced letters.
        QCOMPARE(QImage(folder.filePath(review)).size(), QSize(64, 48));
    }

    void readsStandardInput()
    {
        // No file or folder is needed: "-" takes the outline from the input that runTool sends and
        // then closes.
        const Run run = runTool({"export", "-", "--to", "json"}, collisionFile(Triangle));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("[\n  [10, 10],\n  [50, 10],\n  [30, 40]\n]\n"));
    }

    void exports_data()
    {
        // The options are added to an export of one outline, (10, 10), (50, 10), (-30, 40). Its
        // negative X shows that a sign is kept and that a vertex may lie outside the picture.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("json") << QStringList{"--to", "json"} << QByteArray("[\n  [10, 10],\n  [50, 10],\n  [-30, 40]\n]\n");
        // Lines end in CR LF in this format alone; the other rows use a single LF.
        QTest::newRow("csv") << QStringList{"--to", "csv"} << QByteArray("x,y\r\n10,10\r\n50,10\r\n-30,40\r\n");
        QTest::newRow("godot") << QStringList{"--to", "godot"}
                               << QByteArray("[gd_scene format=3]\n\n[node name=\"CollisionPolygon2D\" type=\"CollisionPolygon2D\"]\n"
                                             "polygon = PackedVector2Array(10, 10, 50, 10, -30, 40)\n");
        // X from -30 to 50 is 80, plus 1 for the stroke makes 81, starting at -30.5. Y from 10 to
        // 40 gives 31 in the same way.
        QTest::newRow("svg over the bounding box")
            << QStringList{"--to", "svg"}
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"81\" height=\"31\" viewBox=\"-30.5 9.5 81 31\">\n"
                          "  <polygon points=\"10,10 50,10 -30,40\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\" "
                          "vector-effect=\"non-scaling-stroke\"/>\n</svg>\n");
        // With a picture given, the frame is the picture's, 64 x 48 from 0, with no margin for the
        // stroke. The vertex at -30 stays in the list although it falls outside the frame.
        QTest::newRow("svg over the picture")
            << QStringList{"--to", "svg", "--image", "picture.bmp"}
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\" viewBox=\"0 0 64 48\">\n"
                          "  <polygon points=\"10,10 50,10 -30,40\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\" "
                          "vector-effect=\"non-scaling-stroke\"/>\n</svg>\n");
        // The origin is subtracted from each vertex: 10 - 32 = -22 and 10 - 24 = -14.
        QTest::newRow("origin at the picture's centre")
            << QStringList{"--to", "json", "--origin", "32,24"} << QByteArray("[\n  [-22, -14],\n  [18, -14],\n  [-62, 16]\n]\n");
        // Flipping negates Y after the origin is taken off, here 0, and scaling comes last: 10
        // becomes -10 and then -0.1. The results are short decimals with no rounding tail.
        QTest::newRow("pixels to metres, Y up")
            << QStringList{"--to", "csv", "--flip-y", "--scale", "0.01"} << QByteArray("x,y\r\n0.1,-0.1\r\n0.5,-0.1\r\n-0.3,-0.4\r\n");
        // 10 - 0.5 = 9.5, times 0.333333333 is 3.1666666635; 10 + 0.25 = 10.25, negated and
        // scaled, is -3.41666666325. All the digits are printed, so the sums have to be kept as
        // decimals and not rounded to fit.
        QTest::newRow("all three, exactly")
            << QStringList{"--to", "godot", "--origin=0.5,-0.25", "--flip-y", "--scale=0.333333333"}
            << QByteArray("[gd_scene format=3]\n\n[node name=\"CollisionPolygon2D\" type=\"CollisionPolygon2D\"]\n"
                          "polygon = PackedVector2Array(3.1666666635, -3.41666666325, 16.4999999835, -3.41666666325, "
                          "-10.1666666565, -13.41666665325)\n");
        // The frame goes through the same steps as the vertices. The picture's X from 0 to 64
        // becomes -64 to 64; its Y from 0 to 48 becomes 48 to -48, and the lower end, -48, is
        // where the frame starts.
        QTest::newRow("svg, picture moved and flipped")
            << QStringList{"--to", "svg", "--image", "picture.bmp", "--origin", "32,24", "--flip-y", "--scale", "2"}
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"96\" viewBox=\"-64 -48 128 96\">\n"
                          "  <polygon points=\"-44,28 36,28 -124,-32\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\" "
                          "vector-effect=\"non-scaling-stroke\"/>\n</svg>\n");
    }
    void exports()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, expected);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile({{10, 10}, {50, 10}, {-30, 40}}));
        writeFile(folder, QStringLiteral("picture.bmp"), bitmapFile(BitmapKind::Rgb24, {64, 48}));
        const Run run = runTool(QStringList{"export", "outline.txt"} + options);
        QCOMPARE(run.status, 0);
        // Compared byte for byte, line ends included, since other programs read these formats.
        QCOMPARE(run.out, expected);
    }

    // What an engine cannot take is refused in check's words, with the mend where there is
    // one; nothing is printed, and with --each nothing is written.
    void exportRefusals_data()
    {
        QTest::addColumn<Points>("outline");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("said");
        const QString unplaced = QStringLiteral("outline.txt: vertex 2 is at (0, 0), where a vertex not yet placed stays");
        // The vertex at (0, 0) sits between placed ones, so the remaining three would still make a
        // plausible outline. It must not be exported as if it were meant.
        const Points notPlaced{{10, 10}, {50, 10}, {0, 0}, {30, 40}};
        // The same refusal is expected in a plain list of points, in a format that needs convex
        // pieces and with --each, so the check comes before the format matters.
        QTest::newRow("not placed, json") << notPlaced << QStringList{"--to", "json"} << unplaced;
        QTest::newRow("not placed, box2d") << notPlaced << QStringList{"--to", "box2d"} << unplaced;
        QTest::newRow("not placed, --each") << notPlaced << QStringList{"--to", "csv", "--each"} << unplaced;
        // Vertex 0 gets no exception, although (0, 0) is a possible corner of a picture and the
        // other two vertices are placed.
        QTest::newRow("only vertex 0 placed at (0, 0)")
            << Points{{0, 0}, {50, 10}, {30, 40}} << QStringList{"--to", "godot"}
            << QStringLiteral("outline.txt: vertex 0 is at (0, 0), where a vertex not yet placed stays");
        const QString mend = QStringLiteral(" are the same point (quorvane-outline simplify drops repeated vertices)");
        QTest::newRow("repeated, convex") << Points{{10, 10}, {50, 10}, {50, 10}, {30, 40}} << QStringList{"--to", "json", "--convex"}
                                          << "outline.txt: no convex pieces: vertices 1 and 2" + mend;
        // The format is enough to ask for convex pieces; --convex is not given. The pair is named
        // with the lower index first here, 0 and 3.
        QTest::newRow("last repeats the first, box2d") << Points{{10, 10}, {50, 10}, {30, 40}, {10, 10}} << QStringList{"--to", "box2d"}
                                                       << "outline.txt: no convex pieces: vertices 0 and 3" + mend;
    }
    void exportRefusals()
    {
        QFETCH(Points, outline);
        QFETCH(QStringList, options);
        QFETCH(QString, said);
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(outline));
        const Run run = runTool(QStringList{"export", "outline.txt"} + options);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        // The complete text is compared, so no usage follows: the command line was in order and
        // the outline was not.
        QCOMPARE(QString::fromUtf8(run.err), "quorvane-outline: " + said + "\n");
        // The outline has to be the only file left, which for the row with --each shows that no
        // export was started.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"outline.txt"});
    }

    // Read back by libxml2, a real SVG reader: well-formed, in the SVG namespace, every vertex.
    void svgParsesBack()
    {
#ifdef Q_OS_WIN
        QSKIP("reads the SVG back with xmllint, a program of the Linux test machine's");
#endif
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        Points outline;
        // The last point, for i = 499, is (32601, -15636), so both coordinates stay within 16
        // bits. Large values of both signs are covered on the way.
        for (int i = 0; i < 500; ++i)
            outline << QPoint(-32768 + 131 * i, 32767 - 97 * i);
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(outline));
        // Half of a whole number is exact in binary and has at most one decimal, so the expected
        // text can be worked out with ordinary doubles below.
        const Run run = runTool({"export", "outline.txt", "--to", "svg", "--scale", "0.5"});
        QCOMPARE(run.status, 0);
        writeFile(folder, QStringLiteral("outline.svg"), run.out);
        QProcess xmllint;
        // An XPath name without a prefix does not match an element in a namespace, so the elements
        // are found by local name and the namespace is compared explicitly. --nonet keeps the
        // program from fetching anything.
        xmllint.start(QStringLiteral("xmllint"),
                      {"--nonet", "--xpath", "string(/*[local-name()='svg' and namespace-uri()='http://www.w3.org/2000/svg']"
                                             "/*[local-name()='polygon']/@points)",
                       "outline.svg"});
        QVERIFY(xmllint.waitForFinished());
        QCOMPARE(xmllint.exitCode(), 0);
        const QStringList points = QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        QCOMPARE(points.size(), outline.size());
        // The largest values have five digits and one decimal. That fits the six significant
        // digits arg prints by default, so no expected number is rounded.
        for (qsizetype i = 0; i < outline.size(); ++i)
            QCOMPARE(points[i], QStringLiteral("%1,%2").arg(outline[i].x() * 0.5).arg(outline[i].y() * 0.5));
    }

    // Debian has no Godot 4 to load it: the scene is held to the text format's grammar, and
    // its numbers read back.
    void godotSceneKeepsToTheGrammar()
    {
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        // Both ends of the 16-bit range, and small values that fall below 1 after scaling, such as
        // (1 - 0.5) x 0.1 = 0.05. These need a leading zero and must not turn into exponents.
        const Points outline{{-32768, 32767}, {0, 1}, {12, -5}, {32767, 1}};
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(outline));
        const Run run = runTool({"export", "outline.txt", "--to", "godot", "--origin", "0.5,0.5", "--scale", "0.1"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.endsWith('\n'));
        const QStringList scene = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
        // Heading, blank line, node, polygon, and the empty part after the last line feed.
        QCOMPARE(scene.size(), 5);
        // A value in the heading is either a quoted string without escapes or a whole number.
        const QString value = QStringLiteral("(?:\"[^\"\\\\]*\"|\\d+)");
        const QRegularExpression header(QStringLiteral("^\\[gd_scene(?: [a-z_]+=%1)*\\]$").arg(value));
        QVERIFY(header.match(scene[0]).hasMatch());
        QVERIFY(scene[0].contains(QStringLiteral(" format=3")));
        QCOMPARE(scene[1], QString());
        // The root node: a name Godot accepts, no parent.
        QVERIFY(QRegularExpression(QStringLiteral("^\\[node name=\"[^\".:@/%]+\" type=\"CollisionPolygon2D\"\\]$")).match(scene[2]).hasMatch());
        // One spelling for each number: no plus, no needless leading zeros, no exponent, and no
        // zero at the end of the decimals.
        const QString real = QStringLiteral("-?(?:0|[1-9]\\d*)(?:\\.\\d*[1-9])?");
        // The placeholder occurs twice, and arg replaces both with the number's pattern. The
        // expression is anchored at both ends, so nothing may follow the closing bracket.
        const QRegularExpression polygon(QStringLiteral("^polygon = PackedVector2Array\\(((?:%1, )*%1)?\\)$").arg(real));
        const QRegularExpressionMatch match = polygon.match(scene[3]);
        QVERIFY2(match.hasMatch(), qPrintable(scene[3]));
        QCOMPARE(scene[4], QString());
        const QStringList numbers = match.captured(1).split(QStringLiteral(", "));
        QCOMPARE(numbers.size(), 2 * outline.size());
        for (qsizetype i = 0; i < outline.size(); ++i) {
            // The numbers are read back and compared as doubles, where QCOMPARE allows for the
            // tiny error of multiplying by 0.1.
            QCOMPARE(numbers[2 * i].toDouble(), (outline[i].x() - 0.5) * 0.1);
            QCOMPARE(numbers[2 * i + 1].toDouble(), (outline[i].y() - 0.5) * 0.1);
        }
    }

    // render draws what the program's canvas shows, to the byte: the same outline placed by
    // clicks on the canvas, saved, and rendered from the saved file.
    void renderIsTheCanvasItself_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<Points>("clicks");
        // The edges cross each other, so the order in which lines and markers are drawn over one
        // another has to be the same in both programs.
        QTest::newRow("bitmap, crossing edges")
            << bitmapFile(BitmapKind::Rgb24, {80, 60}) << Points{{5, 5}, {70, 50}, {70, 5}, {5, 55}, {40, 2}};
        // In a picture of 33 x 17 the last pixel is (32, 16). Markers centred on the border are
        // cut off there, and both programs have to cut them alike.
        QTest::newRow("markers at the corners") << bitmapFile(BitmapKind::Palette8, {33, 17})
                                                << Points{{0, 5}, {32, 0}, {32, 16}, {0, 16}, {16, 8}};
        // What is transparent shows the canvas's background, as the program's style colours it.
        QImage translucent(50, 40, QImage::Format_ARGB32);
        // Alpha varies with x * y * 13 and is 0 along the top and left borders, so the background
        // shows through in many strengths, from fully to hardly at all.
        for (int y = 0; y < translucent.height(); ++y)
            for (int x = 0; x < translucent.width(); ++x)
                translucent.setPixel(x, y, qRgba(200, 5 * x, 7 * y, (x * y * 13) % 256));
        QTest::newRow("translucent PNG") << encodedPicture(translucent, "png") << Points{{3, 3}, {46, 20}, {10, 37}};
    }
    void renderIsTheCanvasItself()
    {
        QFETCH(QByteArray, picture);
        QFETCH(Points, clicks);
        QTemporaryDir folder;
        const QString picturePath = writeFile(folder, QStringLiteral("picture"), picture);
        RunningProgram program;
        // The picture is handed to the canvas directly, without the file dialog, through the
        // program's own loader.
        program.main().picMain->SetPicture(LoadPicture(picturePath));
        for (qsizetype i = 0; i < clicks.size(); ++i) {
            // The program starts with one vertex waiting to be placed, so the first click needs no
            // new one. Each later click does.
            if (i > 0)
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
            program.clickCanvasAt(clicks[i]);
        }
        // Grabbed before the tool runs. It contains the canvas as it looks, with background,
        // picture and outline in one image.
        const QImage shown = program.main().picMain->grab().toImage();
        const QString outline = folder.filePath(QStringLiteral("outline.txt"));
        saveCollisionFile(outline, PolygonColVar::Outline.Vertices(), PolygonColVar::Outline.LastVertex());

        const QString out = folder.filePath(QStringLiteral("review.png"));
        const Run run = runTool({"render", outline, picturePath, out});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const QImage rendered(out);
        QCOMPARE(rendered.size(), shown.size());
        // Both are brought to one pixel format first, so a difference in how the images are stored
        // does not count as a difference in the picture.
        QCOMPARE(rendered.convertToFormat(QImage::Format_ARGB32), shown.convertToFormat(QImage::Format_ARGB32));
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        // The grabbed image is encoded in this process, and the tool's file has to match it byte
        // for byte. That holds only if both write PNG with the same library and settings, and the
        // pixel comparison above tells which part went wrong if it fails.
        QVERIFY(QImageWriter(&buffer, "png").write(shown));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    void renderKeepsAnExistingFileOnFailure()
    {
        QTemporaryDir folder;
        QVERIFY(QDir::setCurrent(folder.path()));
        writeFile(folder, QStringLiteral("outline.txt"), collisionFile(Triangle));
        // 54 bytes of headers and 26 of pixels, so the size can be read but the picture cannot be
        // loaded.
        writeFile(folder, QStringLiteral("cut.bmp"), bitmapFile(BitmapKind::Rgb24, {64, 48}).left(80));
        const QString out = writeFile(folder, QStringLiteral("review.png"), "the old review");
        const Run run = runTool({"render", "outline.txt", "cut.bmp", "review.png"});
        QCOMPARE(run.status, 2);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the old review"));
        // The outline, the cut picture and the old review. A fourth file would be a temporary one
        // that the failed render left behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    }
};

QUORVANE_TEST_MAIN(OutlineToolTest)
#include "test_outline_tool.moc"
