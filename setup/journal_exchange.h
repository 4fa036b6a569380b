#pragma once
// The journal exchange with the maker's server: at each end of a pupil's work the pupil
// file and the protocol go up as zip archives ("<id>.zip" holding "__<id>.ini",
// "_<id>.zip" holding "<id>.log") to "/K<nn>/pd.php" ("/K<nn>/W/pd.php" under content
// variants 3 and 4), and come back at the day's first section entry. The archives are made in a private folder (0700)
// inside the work folder, never in USERS, where a leftover one would show as a pupil after a crash. A pupil id that
// could change the request (a control character, a double quote, a slash or backslash) is
// never sent, and the trace (net) says why.

#include <QString>

namespace setup {

// Whether an id may go into a request: an apostrophe or a blank may, a control
// character, a double quote, a slash or a backslash may not.
bool ExchangeableId(const QString &id);

// Fetches the server's copy of the journal of CurrentUser at the day's first section
// entry on this computer ("/K<nn>[/W]/uploaded_files/files/<id>.zip" and "_<id>.zip").
// Only the archives' expected entries are taken out, into a private folder; the copy
// replaces the pupil file only when it is newer (LW), its PA verifies the password given
// at this entry (an empty PA only ""), and the user says "Да"; then the protocol follows.
// A local file is replaced only by a whole new copy (renamed over it).
void FetchJournal(const QString &password);

// Uploads the journal of the pupil now working (CurrentUser); silent on failure, but a
// file that cannot be read shows its error (titled "ERROR") and is not posted.
void UploadJournal();

} // namespace setup
