// SPDX-License-Identifier: MIT
// The names Windows keeps for its devices, and names it would cut short, told apart from the
// ordinary names that merely look like them. On Windows a save to each refused name is also
// tried: it fails and leaves nothing in the folder.
#include "platform/WindowsReservedNames.h"
#include "support/TestMain.h"

#ifdef Q_OS_WIN
#include "files/CollisionFile.h"
#include "platform/ToolkitError.h"

#include <QDir>
#include <QTemporaryDir>
#endif

Q_DECLARE_METATYPE(WindowsNameProblem)

class WindowsReservedNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void tellsTheNamesWindowsKeeps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<WindowsNameProblem>("problem");
        const auto device = WindowsNameProblem::Device;
        const auto cut = WindowsNameProblem::TrailingDotOrBlank;
        const auto none = WindowsNameProblem::None;
        const struct {
            const char16_t *name;
            WindowsNameProblem problem;
        } table[] = {
            {u"CON", device},           {u"prn", device},           {u"Aux.txt", device},
            {u"NUL", device},           {u"nul.tar.gz", device},    {u"CONIN$", device},
            {u"conout$.txt", device},   {u"COM0", device},          {u"COM0.txt", device},
            {u"com9.txt", device},      {u"LPT0", device},          {u"lpt5.collision.txt", device},
            {u"COM\u00B9.txt", device}, {u"COM\u00B2", device},     {u"lpt\u00B3.txt", device},
            {u"NUL .txt", device},      {u"CON:stream", device},    {u"AUX.", device},
            {u"trail.", cut},           {u"space ", cut},           {u"outline.txt.", cut},
            {u"outline. ", cut},        {u"COM10.txt", none},       {u"COM.txt", none},
            {u"COM\u2074.txt", none},   {u"CONSOLE.txt", none},     {u"NULL", none},
            {u"xcon.txt", none},        {u" CON.txt", none},        {u"outline.txt", none},
            {u"\u65E5\u672C \u00E9.txt", none},                     {u".hidden", none},
        };
        for (const auto &row : table) {
            const QString name = QString::fromUtf16(row.name);
            QTest::newRow(name.toUtf8().constData()) << name << row.problem;
        }
    }
    void tellsTheNamesWindowsKeeps()
    {
        QFETCH(QString, name);
        QFETCH(WindowsNameProblem, problem);
        QCOMPARE(windowsNameProblem(name), problem);
    }

#ifdef Q_OS_WIN
    // Refused before anything is written: neither the file nor a temporary one is left.
    void aSaveToSuchANameLeavesNothing_data()
    {
        QTest::addColumn<QString>("name");
        for (const char16_t *name : {u"COM0.txt", u"COM\u00B9.txt", u"LPT\u00B3", u"trail.", u"space "})
            QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name);
    }
    void aSaveToSuchANameLeavesNothing()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ToolkitError, saveCollisionFile(dir.path() + u'/' + name, {{3, 4}}, 0));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }
#endif
};

QUORVANE_TEST_MAIN(WindowsReservedNamesTest)
#include "test_windows_reserved_names.moc"
