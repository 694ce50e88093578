#include "cli/app.h"

#include <iostream>

int main(int argc, char* argv[])
{
    return pelorin::cli::RunCommandLine(argc, argv, std::cout, std::cerr);
}
