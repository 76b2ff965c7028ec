// SPDX-License-Identifier: MIT
#include "ui/CommandLine.h"

#include "files/PictureAhead.h"
#include "ui/FileOpening.h"
#include "ui/PictureWindow.h"

#include <algorithm>
#include <string_view>

namespace {

// Qt's own options, which QApplication takes from the arguments it is handed: with a value in
// the next argument, without one, and with one after "=". Named with one dash or two.
constexpr std::string_view qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "display", "name", "session", "style",
    "stylesheet"};
constexpr std::string_view qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                        "testability"};
// The "=" belongs to each prefix, so "-style=x" matches here, while "-style" alone takes its value
// from the next argument. An option missing from this list, such as "-platform=x", is refused as
// unknown.
constexpr std::string_view qtOptionsWithEquals[] = {"session=", "style=", "stylesheet=",
                                                    "qmljsdebugger="};

template <size_t N>
bool among(std::string_view name, const std::string_view (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

template <size_t N>
bool startsWithOneOf(std::string_view name, const std::string_view (&prefixes)[N])
{
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

// A file named on the command line as the system spells it: its own bytes on POSIX systems.
NativeName nativeName(const std::string &argument)
{
#ifdef Q_OS_WIN
    return QString::fromStdString(argument);
#else
    return QByteArray::fromStdString(argument);
#endif
}

} // namespace

// One pass that stops at the first fault; what was sorted before it stays in the result, so fault
// has to be checked before the lists are used.
CommandLine readCommandLine(const std::vector<std::string> &arguments)
{
    CommandLine line;
    bool options = true;
    for (size_t i = 1; i < arguments.size() && line.fault.empty(); ++i) {
        const std::string &argument = arguments[i];
        // Only the first "--" is dropped: once options is false, a second one is taken as a file
        // name.
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // A lone "-" counts as a file, and so does an empty argument.
        if (!options || !argument.starts_with('-') || argument == "-") {
            if (line.files.size() == 2)
                line.fault = "one file too many: '" + argument + "'";
            else
                line.files.push_back(argument);
            continue;
        }
        std::string_view name = argument;
        // At most two dashes go, and only for the comparison: Qt is handed the argument as it was
        // typed.
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        if (among(name, qtOptionsWithValue)) {
            if (i + 1 == arguments.size()) {
                line.fault = "option '" + argument + "' needs a value";
            } else {
                line.forQt.push_back(argument);
                // The value is taken unread, even if it starts with a dash, and stepping i keeps
                // it from being sorted again: with "-style x a.png", i goes from 1 to 2 here and
                // the loop continues at 3.
                line.forQt.push_back(arguments[++i]);
            }
        } else if (among(name, qtFlags) || startsWithOneOf(name, qtOptionsWithEquals)) {
            line.forQt.push_back(argument);
        } else {
            line.fault = "unknown option '" + argument + "'";
        }
    }
    return line;
}

CommandLineFiles::CommandLineFiles(const std::vector<std::string> &files)
{
    for (const std::string &file : files)
        names_ += nativeName(file);
    // Made last, since it is given the finished list of names.
    ahead_ = std::make_unique<PictureAhead>(names_);
}

// Defined here, where PictureAhead is a complete type, which the unique_ptr needs to delete it.
CommandLineFiles::~CommandLineFiles() = default;

void CommandLineFiles::open(PictureWindow &pictures)
{
    openDroppedFiles(pictures, names_, pictures.pictureWindow(), ahead_.get());
    // With the decode let go, a second call would open the same names again without it.
    ahead_.reset();
}
