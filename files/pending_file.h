#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace pelorin::files {

// A temporary file beside the path it is to become, removed again unless it
// is committed: when this object goes, and when the program is ended by
// SIGINT, SIGTERM or SIGHUP while it exists. One at a time.
class PendingFile {
public:
    // Creates the temporary file in the destination's directory.
    static std::expected<PendingFile, std::string> Beside(const std::string& destination);

    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    PendingFile(const PendingFile&) = delete;
    ~PendingFile();

    const std::string& Path() const { return path_; }

    // Writes all the bytes, gives the file its mode and flushes it to disk.
    std::expected<void, std::string> Fill(std::string_view bytes, unsigned mode);

    // Moves the file to the destination: over an existing one, or only where
    // nothing exists yet. Either way the destination is whole or untouched.
    std::expected<void, std::string> Commit(bool replace);

private:
    PendingFile(std::string destination, std::string path, int fd);
    void Discard();

    std::string destination_;
    std::string path_;
    int fd_ = -1;
    bool done_ = false;
};

} // namespace pelorin::files
