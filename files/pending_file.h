#pragma once

#include <array>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace pelorin::files {

// The ways a new file can take its name without ever replacing one that
// appeared meanwhile, in the order they are tried: a file system that has
// none of the first (FAT has no hard links, some shares no renameat2 flags)
// falls through to the next.
enum class NewFileCommit { RenameNoReplace, HardLink, ExclusiveCopy };
inline constexpr std::array kNewFileCommits{NewFileCommit::RenameNoReplace, NewFileCommit::HardLink,
                                            NewFileCommit::ExclusiveCopy};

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
    // The same, trying only `ways` for a new file; tests reach each way so.
    std::expected<void, std::string> Commit(bool replace, std::span<const NewFileCommit> ways);

private:
    PendingFile(std::string destination, std::string path, int fd);
    void Discard();
    int CommitNew(NewFileCommit way) const; // 0, or the errno of the attempt

    std::string destination_;
    std::string path_;
    int fd_ = -1;
    unsigned mode_ = 0600;
    bool done_ = false;
};

} // namespace pelorin::files
