#include "files/pending_file.h"

#include "files/write_all.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::files {
namespace {

using detail::WriteAll;

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// The temporary file a signal must remove, as a plain buffer: a handler may
// only call async-signal-safe functions and must not allocate.
char gPendingPath[4096] = {};
std::array<struct sigaction, kEndingSignals.size()> gPreviousActions{};

extern "C" void RemovePendingAndEnd(int signal)
{
    if (gPendingPath[0] != '\0') {
        ::unlink(gPendingPath);
    }
    // End as the signal would have ended the program.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool Guard(const std::string& path)
{
    if (path.size() >= sizeof gPendingPath) {
        return false;
    }
    std::memcpy(gPendingPath, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        ::sigaction(kEndingSignals[i], &action, &gPreviousActions[i]);
    }
    return true;
}

void Unguard()
{
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        ::sigaction(kEndingSignals[i], &gPreviousActions[i], nullptr);
    }
    gPendingPath[0] = '\0';
}

std::string Reason(int error)
{
    return std::strerror(error);
}

// "dir/name" gives "dir/.pelorin-XXXXXX": beside it, so a rename stays on
// one file system, hidden while it is being written, and of a fixed length,
// so that a destination name of the longest length allowed still works.
std::string TemporaryTemplate(const std::string& destination)
{
    const std::size_t slash = destination.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return destination.substr(0, start) + ".pelorin-XXXXXX";
}

// An error that says the file system cannot do what was asked, rather than
// that the destination is in the way.
bool Unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM;
}

// For file systems with neither renameat2's no-replace nor hard links (FAT
// and exFAT before Linux 6.0, some network shares): the destination made
// with an exclusive create, so nothing that exists is replaced, and filled
// from the temporary file. A failure removes the half-made destination,
// which is ours alone.
int CopyToNew(const std::string& from, const std::string& to, mode_t mode)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        return errno;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (ssize_t n; error == 0 && (n = ::read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            error = errno == EINTR ? 0 : errno;
            continue;
        }
        if (auto written = WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n)));
            !written) {
            error = written.error();
        }
    }
    if (error == 0 && (::fchmod(out, mode) != 0 || ::fsync(out) != 0)) {
        error = errno;
    }
    if (::close(out) != 0 && error == 0) {
        error = errno;
    }
    ::close(in);
    if (error != 0) {
        ::unlink(to.c_str());
    }
    return error;
}

// Makes a rename or link last through a power cut.
void SyncDirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::expected<PendingFile, std::string> PendingFile::Beside(const std::string& destination)
{
    std::string path = TemporaryTemplate(destination);
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(Reason(errno));
    }
    if (!Guard(path)) {
        ::close(fd);
        ::unlink(path.c_str());
        return std::unexpected(std::string("the path is too long"));
    }
    return PendingFile(destination, std::move(path), fd);
}

PendingFile::PendingFile(std::string destination, std::string path, int fd)
    : destination_(std::move(destination)), path_(std::move(path)), fd_(fd)
{
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : destination_(std::move(other.destination_)), path_(std::move(other.path_)), fd_(other.fd_),
      mode_(other.mode_), done_(other.done_)
{
    other.fd_ = -1;
    other.done_ = true;
}

PendingFile::~PendingFile()
{
    Discard();
}

void PendingFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!done_) {
        ::unlink(path_.c_str());
        Unguard();
        done_ = true;
    }
}

std::expected<void, std::string> PendingFile::Fill(std::string_view bytes, unsigned mode)
{
    if (auto written = WriteAll(fd_, bytes); !written) {
        return std::unexpected(Reason(written.error()));
    }
    mode_ = mode;
    if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0 || ::fsync(fd_) != 0) {
        return std::unexpected(Reason(errno));
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        return std::unexpected(Reason(errno));
    }
    return {};
}

int PendingFile::CommitNew(NewFileCommit way) const
{
    switch (way) {
    case NewFileCommit::RenameNoReplace:
        return ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination_.c_str(),
                           RENAME_NOREPLACE) == 0
                   ? 0
                   : errno;
    case NewFileCommit::HardLink:
        return ::link(path_.c_str(), destination_.c_str()) == 0 ? 0 : errno;
    case NewFileCommit::ExclusiveCopy:
        return CopyToNew(path_, destination_, static_cast<mode_t>(mode_));
    }
    return EINVAL;
}

std::expected<void, std::string> PendingFile::Commit(bool replace)
{
    return Commit(replace, kNewFileCommits);
}

std::expected<void, std::string> PendingFile::Commit(bool replace,
                                                     std::span<const NewFileCommit> ways)
{
    // rename() replaces atomically. A new file must never replace what
    // appeared meanwhile, so it takes the first way the file system has that
    // refuses an existing destination.
    int error = 0;
    NewFileCommit way = NewFileCommit::RenameNoReplace;
    if (replace) {
        error = ::rename(path_.c_str(), destination_.c_str()) == 0 ? 0 : errno;
    } else {
        error = ENOTSUP;
        for (const NewFileCommit tried : ways) {
            way = tried;
            error = CommitNew(way);
            if (!Unsupported(error)) {
                break;
            }
        }
    }
    if (error != 0) {
        Discard();
        return std::unexpected(error == EEXIST ? std::string("it already exists; give --force "
                                                             "to replace it")
                                               : Reason(error));
    }
    // A rename took the temporary name with it; a link or a copy left it.
    if (replace || way == NewFileCommit::RenameNoReplace) {
        done_ = true;
        Unguard();
    } else {
        Discard();
    }
    SyncDirectoryOf(destination_);
    return {};
}

} // namespace pelorin::files
