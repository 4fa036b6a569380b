/*
 * Answers a leading help switch by writing the usage to standard output and flushing it, else
 * prints nothing.
 */
#include "platform/runtime/usage.h"

#include <cstdio>
#include <cstring>

namespace plat {

bool printUsageWhenAsked(int argc, char **argv, const char *usage)
{
    if (argc < 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0))
        return false;
    std::fputs(usage, stdout);
    std::fflush(stdout);
    return true;
}

} // namespace plat
