#pragma once

#include "calc/error_message.h"
#include "design/design_warnings.h"

#include <string>
#include <string_view>

namespace pelorin::cli {

// The command line names each field by the option that sets it.
inline const Wording kCommandLineWording{{"--slots", "--wide", "--narrow", "--freq"}, "give"};

// What the command line can offer against a design warning, where it has
// something: an option that checks what the design method cannot.
constexpr std::string_view WarningAdvice(design::WarningKind kind)
{
    return kind == design::WarningKind::NearTe20 ? "check it with --verify" : "";
}

// A design warning in the command line's words: the design's sentence, and
// the advice joined to it.
inline std::string WarningText(const design::DesignWarning& warning)
{
    const std::string_view advice = WarningAdvice(warning.kind);
    if (advice.empty() || !warning.text.ends_with('.')) {
        return warning.text;
    }
    return warning.text.substr(0, warning.text.size() - 1) + "; " + std::string(advice) + ".";
}

} // namespace pelorin::cli
