#pragma once

#include "calc/error_message.h"

namespace pelorin::cli {

// The command line names each field by the option that sets it.
inline const Wording kCommandLineWording{{"--slots", "--wide", "--narrow", "--freq"}, "give"};

} // namespace pelorin::cli
