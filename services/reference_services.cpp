/*
 * Looks up the reference library's services through plat and keeps the few values shared with
 * other folders in one state object held by plat::program(). The setters only store their value:
 * no window is opened, hidden or told of the change.
 */
#include "services/reference_services.h"

#include "platform/state/program_state.h"

namespace reference {

ReferenceServices &services() { return plat::service<ReferenceServices>(); }

void setServices(ReferenceServices *implementation) { plat::installService(implementation); }

namespace {

struct SharedReferenceState {
    int16_t AlbumEntry = 0;
    QString LastAlbumFile;
    bool ShowAllLinks = false;
    bool AppMinimized = false;
    bool FindOpen = false;
};

SharedReferenceState &shared() { return plat::program().part<SharedReferenceState>(); }

} // namespace

int16_t albumEntry() { return shared().AlbumEntry; }

void setAlbumEntry(int16_t entry) { shared().AlbumEntry = entry; }

// Refers to the live string: a later setLastAlbumFile() changes what the caller sees through it.
const QString &lastAlbumFile() { return shared().LastAlbumFile; }

void setLastAlbumFile(const QString &file) { shared().LastAlbumFile = file; }

bool showAllLinks() { return shared().ShowAllLinks; }

void setShowAllLinks(bool all) { shared().ShowAllLinks = all; }

bool appMinimized() { return shared().AppMinimized; }

void setAppMinimized(bool minimized) { shared().AppMinimized = minimized; }

bool findOpen() { return shared().FindOpen; }

void setFindOpen(bool open) { shared().FindOpen = open; }

} // namespace reference
