// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

class PictureWindow;

// The program's arguments sorted: Qt's options (with their values) for QApplication, at most
// two files (a drop takes more, but the command line names a picture and an outline), or what
// is wrong with them, naming the argument. After "--" every argument is a file.
struct CommandLine
{
    std::vector<std::string> forQt;
    std::vector<std::string> files;
    std::string fault;
};

// arguments[0] is the program; the rest as the system gave them (UTF-8 on Windows).
CommandLine readCommandLine(const std::vector<std::string> &arguments);

// The files named on the command line opened as a drop of them in that order opens them.
void openCommandLineFiles(PictureWindow &pictures, const std::vector<std::string> &files);
