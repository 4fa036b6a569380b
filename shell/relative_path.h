#pragma once
// Relative content paths ("\ini\Ico.Ico") that must stay inside the folder they are
// joined to.

#include <QString>

namespace shell {

// True when the relative path climbs above the folder it is joined to ("\..\x") or names
// a drive ("C:\x"): such a path is looked up nowhere, and no script is called by it.
bool LeavesItsFolder(const QString &relativePath);

} // namespace shell
