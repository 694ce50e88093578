#pragma once

#include <QString>

#include <string_view>

namespace pelorin::ui {

// calc/ speaks UTF-8 std::string; Qt speaks QString.
inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace pelorin::ui
