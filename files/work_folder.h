#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace pelorin::files {

// A folder of our own for a helper program's files: made with a random
// name, readable by this user alone, so no one else can plant a file or a
// link in it, and removed with everything in it when this object goes.
class WorkFolder {
public:
    // Under TMPDIR, or /tmp where TMPDIR is unset or empty.
    static std::expected<WorkFolder, std::string> Make(std::string_view prefix);

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    ~WorkFolder();

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view name) const;

    // A new file in the folder, made exclusively and never through a link.
    std::expected<void, std::string> Create(std::string_view name, std::string_view bytes) const;

    // A regular file the helper left in the folder, up to `most` bytes.
    std::expected<std::string, std::string> Read(std::string_view name, std::size_t most) const;

private:
    explicit WorkFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// The bytes of a regular file, never through a link and up to `most` bytes;
// otherwise why not, in words.
std::expected<std::string, std::string> ReadRegularFile(const std::string& path, std::size_t most);

} // namespace pelorin::files
