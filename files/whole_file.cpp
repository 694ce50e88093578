#include "files/whole_file.h"

#include "files/pending_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

} // namespace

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
        if (!S_ISREG(existing.st_mode)) {
            return failed("it is " + std::string(KindOf(existing.st_mode)) +
                          "; give the path of a regular file");
        }
        if (!replace) {
            return failed("it already exists; give --force to replace it");
        }
        mode = static_cast<unsigned>(existing.st_mode) & 07777U;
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
