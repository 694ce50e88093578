#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace pelorin::files {

// Writes a whole file or nothing, the one way every file the program writes
// is written. The path must be new or, when asked to replace, a regular
// file; a symbolic link, directory, pipe, socket or device is refused and
// left as it is. The bytes go to a temporary file beside it, synced, that
// only then takes the file's name; it never outlives a failure or an
// interrupt. A replaced file keeps its permissions.
std::expected<void, std::string> WriteWholeFile(const std::string& path, std::string_view bytes,
                                                bool replace);

} // namespace pelorin::files
