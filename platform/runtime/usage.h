#pragma once
// The one answer every program gives to "--help" and "-h": its usage on standard output,
// before it makes a folder or opens a display, so that a user may ask on any terminal.
// Inline and with the C library alone: kronav32 answers it before it loads libkronavia.so.

#include <cstdio>
#include <cstring>

namespace plat {

// Whether the first argument asks for the usage ("--help" or "-h"); if so the usage has
// been printed on standard output and the caller ends with 0. Nothing else is looked at.
inline bool printUsageWhenAsked(int argc, char **argv, const char *usage)
{
    if (argc < 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0))
        return false;
    std::fputs(usage, stdout);
    std::fflush(stdout);
    return true;
}

} // namespace plat
