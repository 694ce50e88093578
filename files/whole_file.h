#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace pelorin::files {

// Writes a whole new file or nothing: the bytes go to a temporary file
// beside it that only then takes the file's name. Refuses to replace an
// existing file unless asked to. Every file the program writes goes through
// here.
std::expected<void, std::string> WriteWholeFile(const std::string& path, std::string_view bytes,
                                                bool replace);

} // namespace pelorin::files
