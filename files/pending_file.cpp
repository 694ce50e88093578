#include "files/pending_file.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::files {
namespace {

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

// "dir/name" gives "dir/.name.XXXXXX": beside it, so a rename stays on one
// file system, and hidden while it is being written.
std::string TemporaryTemplate(const std::string& destination)
{
    const std::size_t slash = destination.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return destination.substr(0, start) + "." + destination.substr(start) + ".XXXXXX";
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
      done_(other.done_)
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
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::unexpected(Reason(n < 0 ? errno : EIO));
        }
        written += static_cast<std::size_t>(n);
    }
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

std::expected<void, std::string> PendingFile::Commit(bool replace)
{
    // link() never replaces what exists, so nothing can slip in between a
    // check and the write; rename() replaces atomically.
    const int result = replace ? ::rename(path_.c_str(), destination_.c_str())
                               : ::link(path_.c_str(), destination_.c_str());
    if (result != 0) {
        const int error = errno;
        Discard();
        return std::unexpected(error == EEXIST ? std::string("it already exists; give --force "
                                                             "to replace it")
                                               : Reason(error));
    }
    if (replace) {
        done_ = true;
        Unguard();
    } else {
        Discard(); // the name stays linked to the destination
    }
    SyncDirectoryOf(destination_);
    return {};
}

} // namespace pelorin::files
