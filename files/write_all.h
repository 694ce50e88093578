#pragma once

#include <cerrno>
#include <cstddef>
#include <expected>
#include <string_view>
#include <unistd.h>

namespace pelorin::files::detail {

// Writes every byte, through short writes and interrupts: nothing, or the
// errno of the failure.
inline std::expected<void, int> WriteAll(int fd, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::unexpected(n < 0 ? errno : EIO);
        }
        written += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace pelorin::files::detail
