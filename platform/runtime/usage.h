#pragma once
// The one answer every program gives to "--help" and "-h": its usage on standard output,
// before it makes a folder or opens a display, so that a user may ask on any terminal.

namespace plat {

// Whether the first argument asks for the usage ("--help" or "-h"); if so the usage has
// been printed on standard output and the caller ends with 0. Nothing else is looked at.
bool printUsageWhenAsked(int argc, char **argv, const char *usage);

} // namespace plat
