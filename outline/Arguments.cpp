// SPDX-License-Identifier: MIT
#include "Arguments.h"

#include <QStringList>

namespace {

// Turns the program's arguments into a Command (its name, files and options), or throws UsageError
// with the command whose usage line belongs to the message. One table says which options each
// command takes and how many files; parseCommand and usageLine both look commands up in it.
// request is a separate scan for help and version, to be asked first, since parseCommand would
// refuse either as an unknown command. Option values are stored without being checked; wholeNumber
// reads those that are whole numbers. The help text is written apart from the table, so a new
// option has to be added to both.
constexpr const char *Help = R"(Usage: quorvane-outline COMMAND FILE [OPTIONS]

Checks, renders, exports and simplifies a collision file written by Quorvane,
and traces a first one around a sprite.

Commands:
  check FILE... [--image PICTURE] [--json] [--max-crossings N]
      Checks each file's form, and the outline for what a physics engine refuses:
      vertices still at (0, 0), repeated consecutive vertices, fewer than three
      distinct vertices, edges that cross, touch or overlap, and with --image
      vertices outside the picture. Prints the winding, the area and the
      bounding box too. --json prints one JSON object instead of text (for
      several files, an array of them). --max-crossings lists at most N pairs
      of edges that meet (default 20). Several files are checked on every
      core, each reported on its own, in the order given; one that cannot be
      read does not stop the others, and the exit status is the worst.
  render FILE PICTURE OUT.png
      Draws the outline over the picture as Quorvane's canvas shows it, and
      writes that as a PNG (OUT.png may be - for standard output).
  export FILE --to FORMAT [--origin X,Y] [--flip-y] [--scale S]
              [--image PICTURE] [--winding cw|ccw] [--convex [--max-vertices N]]
      Writes the vertices to standard output as a JSON array of [x, y], an SVG
      polygon (as large as the picture with --image, else the bounding box),
      CSV with a header line, or a Godot 4 scene with a CollisionPolygon2D.
      Each coordinate becomes (c - origin) * S, Y negated first with --flip-y.
      --winding puts the vertices in clockwise or counter-clockwise order as
      seen on the picture (and as the engine shows them, flipped or not),
      vertex 0 first. --convex splits a simple outline into convex pieces
      that cover it exactly, each of at most N vertices (8 for Box2D): a JSON
      array of polygons, CSV with a piece column, a Godot scene with a
      StaticBody2D and a CollisionPolygon2D for each piece, or SVG polygons.
      For engines, FORMAT may also be: box2d (JSON of convex fixtures of at
      most 8 vertices), box2d-cpp (C++ that adds those fixtures to a b2Body),
      matter (the convex vertex sets Matter.js's Bodies.fromVertices takes),
      tiled (a tileset of one tile, the --image picture, whose collision is a
      polygon object, or one for each piece with --convex), godot-shape (a
      Godot 4 ConcavePolygonShape2D resource of the outline's edges).
  simplify FILE OUT [--tolerance PX]
      Drops repeated vertices and those on the straight line between their
      neighbours; with --tolerance, also vertices while the outline stays
      within PX pixels of the original and, if simple, simple. Writes the
      result as a collision file (OUT may be - for standard output).
  trace PICTURE OUT [--alpha-threshold A] [--tolerance PX] [--max-vertices N]
              [--background COLOUR] [--colour-tolerance T]
              [--component largest|all]
      Traces a first outline around the picture's opaque pixels (alpha at
      least A, default 128), within PX pixels (default 1) of their edges, with
      at most N vertices (default 32768; the tolerance grows until it fits, and
      as many as fit are kept), and writes it as a collision file. In a picture
      without alpha (a JPEG, say) every colour is opaque but the background,
      COLOUR (#RRGGBB, #RGB or a name; default the top-left pixel's) and those
      within T of it in each channel (0 to 255, default 48, which takes in a
      JPEG's noise); a warning says when the picture's border is not all
      background. With --component all, each further region goes to
      OUT-2.txt, OUT-3.txt, ...
  export --each FILE... --to FORMAT [--force] [...]
  trace --each PICTURE... [--force] [...]
      Many files at once (export on every core; trace one picture at a time,
      each within the memory budget of a load): each result is written beside
      its input, with the format's extension (level1.json, level1.box2d.json,
      level1.tscn, ...) or, for trace, .txt. A file already there is kept and
      that input fails, unless --force is given, which replaces it. Two inputs
      with one result, or a result that would be written over an input, are
      refused before anything is written, --force or not. Each failure is
      reported on its own and does not stop the others, and the exit status
      is the worst.

FILE may be - for standard input. -- ends the options.

Exit status: 0 success, 1 problems found by check, 2 bad usage, input that
cannot be read or output that cannot be written.
)";

// One file or more.
constexpr qsizetype AnyFiles = -1;

// What parseCommand accepts for one command. Option names stand here without their leading dashes.
// An option in valued must have a value, and one in flags must not.
struct Grammar {
    QStringList valued, flags;
    // The exact number of files, or AnyFiles for one or more.
    qsizetype files;
    // What follows the program's name in the usage line, in Latin-1, as usageLine decodes it.
    const char *usage;
};

// Built on the first call and kept until the program ends, so iterators into it stay valid, and
// one from constFind can be compared with constEnd from a later call.
const QHash<QString, Grammar> &grammars()
{
    // export and trace have AnyFiles because --each lets them take many; for them the parser asks
    // only that there is at least one file.
    static const QHash<QString, Grammar> table{
        {"check", {{"image", "max-crossings"}, {"json"}, AnyFiles, "check FILE... [--image PICTURE] [--json] [--max-crossings N]"}},
        {"render", {{}, {}, 3, "render FILE PICTURE OUT.png"}},
        {"export",
         {{"to", "origin", "scale", "image", "winding", "max-vertices"},
          {"flip-y", "convex", "each", "force"},
          AnyFiles,
          "export FILE --to FORMAT [--origin X,Y] [--flip-y] [--scale S] [--image PICTURE] "
          "[--winding cw|ccw] [--convex [--max-vertices N]] | export --each FILE... --to FORMAT [--force] [...]"}},
        {"simplify", {{"tolerance"}, {}, 2, "simplify FILE OUT [--tolerance PX]"}},
        {"trace",
         {{"alpha-threshold", "tolerance", "max-vertices", "background", "colour-tolerance", "component"},
          {"each", "force"},
          AnyFiles,
          "trace PICTURE OUT [--alpha-threshold A] [--tolerance PX] [--max-vertices N] [--background COLOUR] "
          "[--colour-tolerance T] [--component largest|all] "
          "| trace --each PICTURE... [--force] [...]"}},
    };
    return table;
}

// The readable form, for messages and for looking up command and option names. File names and
// option values are stored without passing through it.
QString text(const NativeName &argument)
{
    return displayName(argument);
}

} // namespace

const char *helpText()
{
    return Help;
}

// A name that is not in the table, the empty one included, gives the general line.
QString usageLine(const QString &command)
{
    const auto grammar = grammars().constFind(command);
    return QStringLiteral("Usage: quorvane-outline ")
           + (grammar == grammars().constEnd() ? QStringLiteral("COMMAND FILE [OPTIONS]") : QString::fromLatin1(grammar->usage));
}

// Help wins over everything else before "--": "check a.txt --image --help" asks for help, though
// --help stands where a value would, and so does "--version --help". With no arguments the answer
// is Run, and parseCommand then reports the missing command.
Request request(const QList<NativeName> &arguments)
{
    for (const NativeName &argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return Request::Help;
    }
    return !arguments.isEmpty() && arguments[0] == "--version" ? Request::Version : Request::Run;
}

// One pass from left to right after the command's name, throwing at the first argument that does
// not fit. The number of files is checked last, when all of them are known.
Command parseCommand(const QList<NativeName> &arguments)
{
    Command command;
    command.name = arguments.isEmpty() ? QString() : text(arguments[0]);
    const auto grammar = grammars().constFind(command.name);
    // The UsageError here carries an empty command, since there is no known one whose usage line
    // could be shown.
    if (grammar == grammars().constEnd())
        throw UsageError{command.name.isEmpty() ? QStringLiteral("no command given")
                                                : QStringLiteral("unknown command '%1'").arg(command.name),
                         QString()};
    const auto refuse = [&command](const QString &message) { return UsageError{message, command.name}; };
    bool onlyFiles = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const NativeName &argument = arguments[i];
        // "-" alone must be caught here, before the tests for a leading dash. After "--"
        // everything is a file, even a second "--" or a name such as "-a.txt".
        if (onlyFiles || argument == "-" || !argument.startsWith('-')) {
            command.files << argument;
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        if (!argument.startsWith("--"))
            throw refuse(QStringLiteral("unknown option '%1'").arg(text(argument)));
        // Only the first '=' splits. In "--tolerance=2" it is at index 11, so the name is the 9
        // characters from index 2 and the value is what follows index 11. Without '=', the length
        // -1 takes the rest of the argument.
        const qsizetype equals = argument.indexOf('=');
        const QString name = text(argument.mid(2, equals < 0 ? -1 : equals - 2));
        if (command.options.contains(name))
            throw refuse(QStringLiteral("--%1 is given twice").arg(name));
        // A flag given a value, as in "--json=1", fails this test and the next, and is refused as
        // an option the command does not take.
        if (grammar->flags.contains(name) && equals < 0) {
            command.options.insert(name, NativeName());
        } else if (grammar->valued.contains(name)) {
            // The next argument is taken as the value whatever it looks like, so "--origin -3,4"
            // works. The ++i below also keeps it from being read again as a file or an option.
            // "--image=" gives an empty value and is not refused here.
            if (equals < 0 && i + 1 >= arguments.size())
                throw refuse(QStringLiteral("--%1 needs a value").arg(name));
            command.options.insert(name, equals < 0 ? arguments[++i] : argument.mid(equals + 1));
        } else {
            throw refuse(QStringLiteral("%1 takes no option '--%2'").arg(command.name, name));
        }
    }
    if (grammar->files == AnyFiles && command.files.isEmpty())
        throw refuse(QStringLiteral("%1 takes one file or more, not 0").arg(command.name));
    // The two texts go in together, and the count then fills the remaining %3: "render takes 3
    // files, not 2".
    if (grammar->files != AnyFiles && command.files.size() != grammar->files)
        throw refuse(QStringLiteral("%1 takes %2, not %3")
                         .arg(command.name,
                              grammar->files == 1 ? QStringLiteral("one file") : QStringLiteral("%1 files").arg(grammar->files))
                         .arg(command.files.size()));
    return command;
}

// Both bounds are included. Anything that is not a plain number in the range gives nullopt, so 0
// stays an ordinary result.
std::optional<qint64> wholeNumber(const QString &text, qint64 lowest, qint64 highest)
{
    // Eighteen digits make at most 10^18 - 1, which fits in a qint64, so the sum below cannot
    // overflow. Leading zeros count towards the eighteen.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    // Compared with '0' and '9' because QChar::isDigit would also accept the digits of other
    // scripts. For "48" the value goes 0, 4, 48.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}
