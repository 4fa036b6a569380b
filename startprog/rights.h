#pragma once
// Rights on the pupils' shared folder USERS: every local ordinary account may read and
// write the journal files there, whichever account runs the main program. The rights are
// POSIX ACL entries, one per account, on the folder (with a default entry, which its new
// files inherit) and on each file in it.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace startprog {

// UID_MIN and UID_MAX of a login.defs text ("UID_MIN 1000"; numbers as the shadow tools
// read them: decimal, 0x hex or 0 octal); 1000 and 60000 for what it does not give.
void UidRange(const QByteArray &loginDefs, unsigned long &low, unsigned long &high);
// The ordinary accounts of this computer: those of the passwd database whose user id lies
// in UID_MIN..UID_MAX of startState().LoginDefs (1000..60000 where the file or a key is
// missing), in the database's order.
QStringList GetLocalUsers();
// GrantAccess for each account (names trimmed) on the path (trimmed); failures speak for
// themselves and the next account follows.
void UnlockF(const QString &path, const QStringList &accounts);
// After the main program has started: the rights on "<WorkFolder>/USERS" and each file in
// it (each file followed by a box naming it), when the work folder is a local path and
// USERS holds the marker "All1.txt".
void GrantRightsOnUsers();

} // namespace startprog
