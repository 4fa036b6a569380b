/*
 * Reads an album in one pass and builds the viewer's text in two parts: the list of titles, then
 * the preamble and the chosen entry. The running count of headings, compared with albumEntry(),
 * decides which lines are kept and how far AlbumEntryOffset moves.
 */
#include "reference/album.h"

#include "reference/writable_state.h"
#include "services/reference_services.h"

#include "services/journal_services.h"
#include "platform/files/handles.h"
#include "platform/runtime/runtime.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "script/arguments.h"
#include "services/works_services.h"
#include "reference/reference_state.h"

namespace reference {

QString AlbumEntryTitle(const QString &heading)
{
    const qsizetype link = heading.indexOf(u'<');
    if (link < 0)
        return heading.mid(1);
    // In "#Дом <" the "<" stands at 5, so three characters are taken from position 1: "Дом". The
    // lower bound matters for "#<": a length of -1 would make mid() return all the rest.
    return heading.mid(1, std::max<qsizetype>(0, link - 2));
}

void LoadAlbum(const QString &name)
{
    ReferenceState &r = referenceState();
    const QString file = name.isEmpty() ? lastAlbumFile() : name;
    setLastAlbumFile(file);
    const QString cr = shell::state().LineEndCR;
    QString list;
    QString collected;
    QString caption;
    const int16_t handle = shell::OpenTextFile(shell::FindFile(file), plat::OpenShareDenyNone);
    if (handle >= 0) {
        script::RewindReader(handle);
        r.AlbumEntryOffset = 0;
        int entry = 0;
        while (!script::ReaderAtEnd(handle)) {
            plat::DoEvents();
            QString line;
            script::ReadFilteredLine(handle, line);
            line = script::TrimTrailingBlanks(line);
            if (line.startsWith(u'§')) {
                const QString title = script::TrimBlanks(line.mid(1));
                caption = u'§' + title + QStringLiteral(" (альбом)");
                journal::services().WriteProtocol(QStringLiteral("Просмотр альбома §") + title);
                continue;
            }
            const bool heading = line.startsWith(u'#');
            if (heading) {
                ++entry;
                list += cr + u'§' + AlbumEntryTitle(line);
            }
            // Comes after the count has gone up, so the chosen entry's own heading is no longer
            // added.
            if (entry < albumEntry())
                r.AlbumEntryOffset += static_cast<int32_t>(line.size()) + 2;
            // With entry 2 chosen this keeps the preamble, all of entry 2 and the heading of entry
            // 3, but not that entry's text.
            if (entry == 0 || entry == albumEntry() || (heading && entry == albumEntry() + 1))
                collected += cr + line;
        }
        plat::closeFile(handle);
    }
    works::services().SetViewerContent(caption, works::ViewerContent::Album, list + collected + cr);
}

int32_t AlbumEntryOffset() { return referenceState().AlbumEntryOffset; }

} // namespace reference
