// SPDX-License-Identifier: MIT
// Saving 32768 vertices and loading 8000 x 6000 pictures: saving against the bare file system
// doing the same transfer, loading against Qt's own readers and against reading the bytes.
#include "Outlines.h"
#include "Pictures.h"

#include "files/CollisionFile.h"
#include "files/PictureLoader.h"
#include "toolkit/PictureBox.h"
#include "platform/PictureMemory.h"
#include "ui/frmMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// On the build's own disk, not a RAM disk: the sync is part of what a save costs.
QString workFolder()
{
    const QString folder = QStringLiteral(QUORVANE_BENCH_DIR "/bench-files");
    QDir().mkpath(folder);
    return folder;
}

void prepareTarget(const QString &path, bool existing)
{
    if (existing) {
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(QByteArray(600000, 'x'));
    } else {
        QFile::remove(path);
    }
}

void save(benchmark::State &state, bool existing)
{
    const std::vector<Vertex> vertices = makeOutline(VertexOrder::Random, 32768, {4096, 3072});
    const QString path = workFolder() + (existing ? "/existing.txt" : "/new.txt");
    for (auto _ : state) {
        state.PauseTiming();
        prepareTarget(path, existing);
        state.ResumeTiming();
        saveCollisionFile(path, vertices, 32767);
    }
}

// The bare file system's share of a save: the finished bytes written to a temporary file in
// one write, the old file's owner and mode given to it, one sync, a checked close, the rename,
// and the folder's sync. Left out: the formatting, following links and checking the target,
// and the unnamed temporary file (a named one here) with its naming just before the rename.
void saveLimit(benchmark::State &state, bool existing)
{
    const std::vector<Vertex> vertices = makeOutline(VertexOrder::Random, 32768, {4096, 3072});
    const QByteArray bytes = collisionFileText(vertices, 32767);
    const QByteArray folder = QFile::encodeName(workFolder());
    const QByteArray path = folder + (existing ? "/existing-limit.txt" : "/new-limit.txt");
    const QByteArray temporary = path + ".tmp";
    for (auto _ : state) {
        state.PauseTiming();
        prepareTarget(QFile::decodeName(path), existing);
        state.ResumeTiming();
        struct stat old;
        const bool replacing = existing && ::stat(path.constData(), &old) == 0;
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool failed = fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size();
        if (!failed && replacing)
            failed = ::fchown(fd, old.st_uid, old.st_gid) != 0 || ::fchmod(fd, old.st_mode & 07777) != 0;
        failed = failed || ::fsync(fd) != 0;
        failed = (fd >= 0 && ::close(fd) != 0) || failed;
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        failed = failed || ::rename(temporary.constData(), path.constData()) != 0 || dir < 0
                 || ::fsync(dir) != 0;
        if (dir >= 0)
            ::close(dir);
        if (failed)
            state.SkipWithError("the plain write failed");
    }
}

QString picturePath(const PictureKind &kind)
{
    return largePicturePath(workFolder(), kind);
}

// Load Image's work after its dialog: the file decoded and set as the canvas's picture.
void load(benchmark::State &state, const PictureKind &kind)
{
    const QString path = picturePath(kind);
    frmMain main;
    for (auto _ : state) {
        main.picMain->SetPicture(QImage());
        main.picMain->SetPicture(LoadPicture(path));
        benchmark::DoNotOptimize(main.picMain->Picture().constBits());
    }
}

// The same with Qt's own reader, as it comes: no checks of ours, nothing held once.
void loadQt(benchmark::State &state, const PictureKind &kind)
{
    const QString path = picturePath(kind);
    frmMain main;
    for (auto _ : state) {
        main.picMain->SetPicture(QImage());
        main.picMain->SetPicture(QImageReader(path, kind.format).read());
        benchmark::DoNotOptimize(main.picMain->Picture().constBits());
    }
}

// Reading the file's bytes into memory and, for a bitmap, writing every pixel of a 32-bit
// picture of its size once: the least any reader of it must do.
void loadLimit(benchmark::State &state, const PictureKind &kind)
{
    const QByteArray path = QFile::encodeName(picturePath(kind));
    const QSize size = QImageReader(QFile::decodeName(path)).size();
    const bool bitmap = qstrcmp(kind.format, "bmp") == 0;
    for (auto _ : state) {
        QByteArray bytes;
        const int fd = ::open(path.constData(), O_RDONLY);
        bytes.resize(qsizetype(::lseek(fd, 0, SEEK_END)));
        if (::pread(fd, bytes.data(), size_t(bytes.size()), 0) != bytes.size())
            state.SkipWithError("the plain read failed");
        ::close(fd);
        benchmark::DoNotOptimize(bytes.constData());
        if (bitmap) {
            QImage picture = newPicture(size, QImage::Format_RGB32); // memory taken as ours is
            picture.fill(0xff000000u | uint(bytes[bytes.size() / 2]));
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
}

const bool registered = [] {
    for (bool existing : {false, true}) {
        const std::string kind = existing ? "existing" : "new";
        benchmark::RegisterBenchmark(("save/" + kind + "/32767").c_str(), save, existing)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save_limit/" + kind + "/32767").c_str(), saveLimit, existing)
            ->Unit(benchmark::kMillisecond);
    }
    for (const PictureKind &kind : LargePictureKinds) {
        const std::string name = std::string(kind.name) + "/8000x6000";
        benchmark::RegisterBenchmark(("load/" + name).c_str(), load, kind)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("load_qt/" + name).c_str(), loadQt, kind)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("load_limit/" + name).c_str(), loadLimit, kind)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
