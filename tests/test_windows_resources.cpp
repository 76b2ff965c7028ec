// SPDX-License-Identifier: MIT
// What Windows reads from each program file without running it: the icon in every size
// Explorer and the task bar ask for, the version information of Properties, Details, and the
// manifest that declares the DPI awareness, the systems, the code page and the controls.
#include "support/TestMain.h"

#include <QByteArray>

#include <windows.h>

namespace {

// Holds a program file mapped as data, so nothing in it is run. The handle belongs to this object
// and is freed with it, while what resource() returns is a copy and may outlive it.
struct Module {
    explicit Module(const QString &path)
        : handle(LoadLibraryExW(reinterpret_cast<const wchar_t *>(path.utf16()), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~Module()
    {
        // The handle is null when the load failed, and then there is nothing to free.
        if (handle)
            FreeLibrary(handle);
    }
    // Copies the resource's bytes, or gives an empty array when there is no such type and name.
    // The locked memory belongs to the module and needs no unlocking.
    QByteArray resource(LPCWSTR type, LPCWSTR name) const
    {
        HRSRC found = FindResourceW(handle, name, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(handle, found);
        return QByteArray(static_cast<const char *>(LockResource(loaded)), int(SizeofResource(handle, found)));
    }
    HMODULE handle;
};

#pragma pack(push, 2)
// One entry of the icon group as it lies in the file: 14 bytes. Without the packing to 2, the
// compiler would pad it to 16 and each entry after the first would be read from the wrong place.
struct IconDirectoryEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Looks only in the string table 040904B0. A missing file, table or name gives an empty string.
QString versionString(const QString &path, const wchar_t *name)
{
    const auto *file = reinterpret_cast<const wchar_t *>(path.utf16());
    DWORD ignored = 0;
    QByteArray data(int(GetFileVersionInfoSizeW(file, &ignored)), '\0');
    if (data.isEmpty() || !GetFileVersionInfoW(file, 0, DWORD(data.size()), data.data()))
        return {};
    void *value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(data.data(), key.c_str(), &value, &length) || length == 0)
        return {};
    // The value points into data, so it is copied before data goes. The length counts the closing
    // zero: "1.2" has length 4 and gives 3 characters.
    return QString::fromWCharArray(static_cast<const wchar_t *>(value), int(length) - 1);
}

} // namespace

class WindowsResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows shared by the three tests. Its name ends in _data, so Qt Test does not run it as a
    // test.
    void programs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("quorvane") << QStringLiteral(QUORVANE_EXE) << QStringLiteral("quorvane.exe");
        QTest::newRow("quorvane-outline") << QStringLiteral(QUORVANE_OUTLINE_EXE) << QStringLiteral("quorvane-outline.exe");
    }

    void carriesTheIconInEverySize_data() { programs_data(); }
    void carriesTheIconInEverySize()
    {
        QFETCH(QString, path);
        const Module module(path);
        QVERIFY(module.handle);
        const QByteArray group = module.resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
        QVERIFY(group.size() >= 6);
        const int count = *reinterpret_cast<const WORD *>(group.constData() + 4);
        // The count follows two words of the header. Six icons make 6 + 6 * 14 = 90 bytes.
        QCOMPARE(group.size(), 6 + count * int(sizeof(IconDirectoryEntry)));
        QList<int> sizes;
        for (int i = 0; i < count; ++i) {
            const auto *entry = reinterpret_cast<const IconDirectoryEntry *>(group.constData() + 6) + i;
            // A byte cannot hold 256, so the format writes it as 0.
            sizes << (entry->width == 0 ? 256 : entry->width);
            QVERIFY(!module.resource(RT_ICON, MAKEINTRESOURCEW(entry->id)).isEmpty());
        }
        QCOMPARE(sizes, (QList<int>{16, 32, 48, 64, 128, 256}));
    }

    void carriesTheProjectVersion_data() { programs_data(); }
    void carriesTheProjectVersion()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(versionString(path, L"FileVersion"), QStringLiteral(QUORVANE_VERSION));
        QCOMPARE(versionString(path, L"ProductVersion"), QStringLiteral(QUORVANE_VERSION));
        QCOMPARE(versionString(path, L"ProductName"), QStringLiteral("Quorvane"));
        QCOMPARE(versionString(path, L"OriginalFilename"), name);
        QVERIFY(!versionString(path, L"FileDescription").isEmpty());
    }

    void declaresWhatWindowsAsksOfAProgram_data() { programs_data(); }
    void declaresWhatWindowsAsksOfAProgram()
    {
        QFETCH(QString, path);
        const Module module(path);
        const QByteArray manifest = module.resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
        QVERIFY(!manifest.isEmpty());
        // Plain byte search: spacing and the order of attributes in the manifest matter.
        for (const char *part : {"PerMonitorV2", "true/pm", ">UTF-8</activeCodePage>",
                                 "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // Windows 10 and 11
                                 "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // Windows 7
                                 "Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                                 "level=\"asInvoker\""})
            QVERIFY2(manifest.contains(part), part);
    }
};

QUORVANE_TEST_MAIN(WindowsResourcesTest)
#include "test_windows_resources.moc"
