#pragma once

#include "calc/fields.h"

#include <string_view>

namespace pelorin::cli {

// Each result in plain words, as the command line prints it.
std::string_view ResultName(ResultField field);

} // namespace pelorin::cli
