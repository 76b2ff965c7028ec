// SPDX-License-Identifier: MIT
#include "EachOutputs.h"

#include "Arguments.h"
#include "Inputs.h"

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

std::filesystem::path pathOf(const NativeName &name)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(name.toStdString());
#endif
}

// A link that leads nowhere stands for the name it leads to: writing through it makes that file.
std::filesystem::path followLinks(std::filesystem::path path)
{
    std::error_code error;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)); ++hops) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// One key for every name of one file: its device and inode where it exists, otherwise the
// absolute name with every link, the name's own included, and "." and ".." resolved.
std::string fileKey(const NativeName &name)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(name.constData(), &status) == 0)
        return "file " + std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino);
#endif
    std::error_code error;
    const std::filesystem::path named = std::filesystem::absolute(followLinks(pathOf(name)), error);
    std::filesystem::path path = std::filesystem::weakly_canonical(named, error);
    if (error)
        path = named.lexically_normal();
#ifdef Q_OS_WIN
    // Windows's names are the same file in upper and lower case.
    return "name " + QString::fromStdWString(path.wstring()).toCaseFolded().toStdString();
#else
    return "name " + path.string();
#endif
}

// Whether anything is at the name: a file, a folder, or a link, even one that leads nowhere.
bool taken(const NativeName &name)
{
    std::error_code error;
    return std::filesystem::symlink_status(pathOf(name), error).type() != std::filesystem::file_type::not_found;
}

} // namespace

EachOutputs::EachOutputs(const QString &command, const QList<NativeName> &inputs, const QList<NativeName> &outputs, bool force)
    : inputs_(inputs), force_(force)
{
    // One file given by two names is read twice, which is harmless; what matters is where
    // the results go.
    for (qsizetype k = 0; k < inputs.size(); ++k)
        owners_.try_emplace(fileKey(inputs[k]), Owner{k, true});
    for (qsizetype k = 0; k < outputs.size(); ++k) {
        const auto [at, added] = owners_.try_emplace(fileKey(outputs[k]), Owner{k, false});
        if (added)
            continue;
        const NativeName &other = inputs[at->second.input];
        throw UsageError{at->second.read
                             ? QStringLiteral("the result of %1 would go to %2, one of the files given").arg(displayName(inputs[k]), displayName(other))
                             : QStringLiteral("%1 and %2 would both be written to %3")
                                   .arg(displayName(other), displayName(inputs[k]), displayName(outputs[k])),
                         command};
    }
}

void EachOutputs::claim(qsizetype input, const QList<NativeName> &files)
{
    std::vector<std::string> keys;
    for (const NativeName &file : files)
        keys.push_back(fileKey(file));
    const std::lock_guard<std::mutex> lock(mutex_);
    for (qsizetype k = 0; k < files.size(); ++k) {
        const QString name = displayName(files[k]);
        const auto owner = owners_.find(keys[size_t(k)]);
        if (owner != owners_.end() && owner->second.read)
            throw Unusable{QStringLiteral("cannot write %1: it is one of the files given").arg(name)};
        if (owner != owners_.end() && owner->second.input != input)
            throw Unusable{QStringLiteral("cannot write %1: the result of %2 goes there").arg(name, displayName(inputs_[owner->second.input]))};
        if (!force_ && taken(files[k]))
            throw Unusable{QStringLiteral("cannot write %1: it exists already (--force replaces it)").arg(name)};
    }
    for (const std::string &key : keys)
        owners_.try_emplace(key, Owner{input, false});
}
