// SPDX-License-Identifier: MIT
#include "support/FilesLog.h"

#include <QByteArrayView>
#include <QLoggingCategory>

namespace {

void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArrayView(context.category) == "quorvane.files")
        FilesLogCapture::lines().append(message);
}

} // namespace

FilesLogCapture::FilesLogCapture(bool turnedOn)
{
    lines().clear();
    if (turnedOn)
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false\nquorvane.files.debug=true"));
    previous_ = qInstallMessageHandler(&capture);
}

FilesLogCapture::~FilesLogCapture()
{
    qInstallMessageHandler(previous_);
    // The program's own rule again (setUpApplication).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
}

QStringList &FilesLogCapture::lines()
{
    static QStringList captured;
    return captured;
}
