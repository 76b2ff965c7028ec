// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ToolkitError.h"

#include <QIODevice>

#include <optional>
#include <stop_token>

class QFile;

// A picture file as Qt's image readers read it. Once a stop is asked, every read fails, and
// the decoder gives up at its next one. Qt's readers take a failed read for the end of the
// file; its cause is kept here, for the load to fail with instead.
class PictureDevice : public QIODevice
{
public:
    explicit PictureDevice(QFile &file, std::stop_token stop = {});

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

    // Throws the first failed read's ToolkitError (file access), if any read failed.
    void throwIfAReadFailed() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile &file_;
    std::stop_token stop_;
    std::optional<ToolkitError> readFailure_;
};
