#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::files {

// Writes a whole file or nothing, the one way every file the program writes
// is written. The path must be new or, when asked to replace, a regular
// file; a symbolic link, directory, pipe, socket or device is refused and
// left as it is. The bytes go to a temporary file beside it, synced, that
// only then takes the file's name; it never outlives a failure or an
// interrupt. A replaced file keeps its permissions, less any set-ID or
// sticky bit.
std::expected<void, std::string> WriteWholeFile(const std::string& path, std::string_view bytes,
                                                bool replace);

// Why WriteWholeFile(path, ..., replace) would be refused, found before any
// work: not a regular file, there without `replace`, a folder that is
// missing or cannot be written. Nothing when the write can go ahead.
std::optional<std::string> WhyNotWritable(const std::string& path, bool replace);

// Whether two paths name one file, there already (the same inode, so a hard
// link counts) or to be made (the same name in the same folder).
bool NameSameFile(const std::string& a, const std::string& b);

} // namespace pelorin::files
