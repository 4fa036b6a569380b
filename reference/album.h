#pragma once
// Album files: illustrated entries of a paragraph. A line "§<title>" names the album (it
// is not a part of the text); a line "#<entry title> <links to pictures>" opens an entry;
// other lines are the entry's text, or the album's preamble before the first entry.
// Read through the filtered line reader, trailing blanks removed from every line.

#include <QString>

namespace reference {

// The title an entry heading lists: the text after "#" up to two characters before the
// first "<" (the blank in front of the links); without "<", everything after "#". A "<"
// right after the "#" lists an empty title.
QString AlbumEntryTitle(const QString &heading);

// Reads the album `name` ("" reads lastAlbumFile() again; a name given becomes it) and
// hands the viewer its text: for every entry CR + "§" + its title, then, each after a CR,
// the preamble's lines and, for entry albumEntry(), its heading, its lines and the next
// entry's heading, and a final CR. Sets AlbumEntryOffset (the length + 2 of every line
// before that entry's heading, title lines left out), the viewer's caption "§<title>
// (альбом)" and its "Альбом" view, and writes "Просмотр альбома §<title>" to the protocol
// for every title line. A file that cannot be opened gives the text CR, an empty caption,
// and keeps AlbumEntryOffset.
void LoadAlbum(const QString &name);
// The AlbumEntryOffset of the album read last.
int32_t AlbumEntryOffset();

} // namespace reference
