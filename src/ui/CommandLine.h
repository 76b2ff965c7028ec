// SPDX-License-Identifier: MIT
#pragma once

#include "platform/NativeName.h"

#include <memory>
#include <string>
#include <vector>

class PictureAhead;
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

// The files named on the command line, opened as a drop of them in that order opens them. The
// first that is a picture is decoded from the moment this is made (files/PictureAhead.h), so
// that the decode runs while the windows come up; its load takes that decode.
class CommandLineFiles
{
public:
    explicit CommandLineFiles(const std::vector<std::string> &files);
    ~CommandLineFiles();
    CommandLineFiles(const CommandLineFiles &) = delete;
    CommandLineFiles &operator=(const CommandLineFiles &) = delete;

    // Once: a picture decoded and not taken (its file was found to be no picture meanwhile) is
    // let go after it.
    void open(PictureWindow &pictures);

private:
    QList<NativeName> names_;
    std::unique_ptr<PictureAhead> ahead_;
};
