#include "files/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::files {

std::expected<void, std::string> WriteWholeFile(const std::string& path, std::string_view text,
                                                bool replace)
{
    const auto failed = [&](const std::string& why) {
        return std::unexpected("cannot write " + path + ": " + why);
    };
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return failed(std::strerror(errno));
    }
    const auto discard = [&](int error) {
        ::unlink(temporary.c_str());
        return failed(std::strerror(error));
    };
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return discard(error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return discard(error);
    }
    if (::close(fd) != 0) {
        return discard(errno);
    }
    if (replace) {
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            return discard(errno);
        }
        return {};
    }
    // link() will not replace an existing file, and nobody can slip one in
    // between a check and the write.
    if (::link(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        if (error == EEXIST) {
            return failed("it already exists; give --force to replace it");
        }
        return failed(std::strerror(error));
    }
    ::unlink(temporary.c_str());
    return {};
}

} // namespace pelorin::files
