#include "files/whole_file.h"

#include "files/pending_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::files {
namespace {

// What a path names, when it is not a regular file, in the words ls uses.
std::string_view KindOf(mode_t mode)
{
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a regular file";
}

// A new file gets what the user's umask allows of rw-rw-rw-.
unsigned NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666U & ~static_cast<unsigned>(mask);
}

// The folder a path names a file in: "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

} // namespace

std::optional<std::string> WhyNotWritable(const std::string& path, bool replace)
{
    if (path.empty()) {
        return "the file name is empty";
    }
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            return "it is " + std::string(KindOf(existing.st_mode)) +
                   "; give the path of a regular file";
        }
        if (!replace) {
            return std::string("it already exists; give --force to replace it");
        }
        return std::nullopt;
    }
    if (errno != ENOENT) {
        return std::string(std::strerror(errno));
    }
    const std::string folder = FolderOf(path);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "the folder " + folder + " does not exist";
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "the folder " + folder + " cannot be written: " + std::strerror(errno);
    }
    return std::nullopt;
}

bool NameSameFile(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    // Not both there yet: the same name in the same folder, the folders
    // compared as files so that links and "./" do not hide a match.
    const std::string nameA = a.substr(a.rfind('/') + 1);
    const std::string nameB = b.substr(b.rfind('/') + 1);
    return nameA == nameB && ::stat(FolderOf(a).c_str(), &first) == 0 &&
           ::stat(FolderOf(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::expected<void, std::string> WriteWholeFile(const std::string& path, std::string_view bytes,
                                                bool replace)
{
    const auto failed = [&](const std::string& why) {
        return std::unexpected("cannot write " + path + ": " + why);
    };
    if (path.empty()) {
        return failed("the file name is empty");
    }
    // Only ever a new file or a regular file put whole in its place: never
    // through a link, and never over a device, pipe or directory.
    struct stat existing {};
    unsigned mode = NewFileMode();
    if (::lstat(path.c_str(), &existing) == 0) {
        if (auto why = WhyNotWritable(path, replace)) {
            return failed(*why);
        }
        // Its permissions, but never a set-user-ID, set-group-ID or sticky
        // bit: the new bytes were never what those were granted to.
        mode = static_cast<unsigned>(existing.st_mode) & 0777U;
    } else if (errno != ENOENT) {
        return failed(std::strerror(errno));
    }

    auto pending = PendingFile::Beside(path);
    if (!pending) {
        return failed(pending.error());
    }
    if (auto filled = pending->Fill(bytes, mode); !filled) {
        return failed(filled.error());
    }
    if (auto committed = pending->Commit(replace); !committed) {
        return failed(committed.error());
    }
    return {};
}

} // namespace pelorin::files
