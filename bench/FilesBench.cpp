// Saving 32768 vertices and loading an 8000 x 6000 bitmap, each against the bare file system
// doing the same transfer.
#include "Outlines.h"

#include "files/CollisionFile.h"
#include "files/PictureLoader.h"
#include "platform/PictureBox.h"
#include "ui/frmMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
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

QString bitmapPath()
{
    const QString path = workFolder() + "/8000x6000.bmp";
    if (!QFile::exists(path)) {
        QImage image(8000, 6000, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < image.width() * 3; ++x)
                line[x] = uchar(x * 7 + y * 13);
        }
        QImageWriter(path, "bmp").write(image);
    }
    return path;
}

void load(benchmark::State &state)
{
    const QString path = bitmapPath();
    frmMain main;
    for (auto _ : state) {
        main.picMain->SetPicture(LoadPicture(path));
        benchmark::DoNotOptimize(main.picMain->Picture().constBits());
    }
}

void loadLimit(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(bitmapPath());
    for (auto _ : state) {
        QByteArray bytes;
        const int fd = ::open(path.constData(), O_RDONLY);
        bytes.resize(qsizetype(::lseek(fd, 0, SEEK_END)));
        if (::pread(fd, bytes.data(), size_t(bytes.size()), 0) != bytes.size())
            state.SkipWithError("the plain read failed");
        ::close(fd);
        benchmark::DoNotOptimize(bytes.constData());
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
    benchmark::RegisterBenchmark("load/8000x6000", load)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load_limit/8000x6000", loadLimit)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
