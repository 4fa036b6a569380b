/*
 * Passes the calls of the services interface on to the free functions that do the work, so callers
 * need only the interface and not the window headers. The object adds no state of its own. One
 * shared instance is handed out by referenceLibrary(), and a static initializer registers that
 * accessor as the default service.
 */
#include "reference/reference_library.h"

#include "reference/album.h"
#include "reference/chronology.h"
#include "reference/fr_doc.h"
#include "reference/fr_dop.h"
#include "reference/fr_find.h"
#include "reference/fr_hron.h"
#include "reference/fr_klass.h"
#include "reference/fr_list.h"
#include "reference/fr_pers.h"
#include "reference/lecture_text.h"
#include "reference/show_therm.h"

#include "platform/state/program_state.h"

namespace reference {

// The namespace qualifier is needed here and in the forwarders below: the bare name would find the
// member itself and recurse without end.
void ReferenceLibrary::ShowDoc() { reference::ShowDoc(); }

void ReferenceLibrary::ShowHron() { reference::ShowHron(); }

void ReferenceLibrary::ShowTherm() { reference::ShowTherm(); }

void ReferenceLibrary::ShowPers() { reference::ShowPers(); }

void ReferenceLibrary::ShowList() { reference::ShowList(); }

void ReferenceLibrary::ShowFind() { reference::ShowFind(); }

void ReferenceLibrary::ShowDop() { reference::ShowDop(); }

void ReferenceLibrary::ShowKlass() { reference::ShowKlass(); }

void ReferenceLibrary::HideForIdleDemo()
{
    // A null result means there is no window to hide. An open one only loses its visibility and is
    // not unloaded here.
    if (FR_KlassForm *klass = FR_KlassIfOpen())
        klass->setVisible(false);
}

void ReferenceLibrary::LoadAlbum(const QString &file) { reference::LoadAlbum(file); }

void ReferenceLibrary::LoadParagraphText(const QString &prefix, int16_t section, int32_t offset)
{
    reference::LoadParagraphText(prefix, section, offset);
}

void ReferenceLibrary::FreeChronology() { reference::FreeChronology(); }

void ReferenceLibrary::PrintParagraphText(const QString &title, const QString &text)
{
    reference::PrintParagraphText(title, text);
}

ReferenceLibrary &referenceLibrary()
{
    // Built at the first call, so static initializers in other translation units can use it
    // whatever order they run in.
    static ReferenceLibrary library;
    return library;
}

namespace {

// reference::services() is the library while nothing is installed (the start-up installs it too).
const bool g_registered =
    (plat::registerDefaultService<ReferenceServices>([]() -> ReferenceServices & { return referenceLibrary(); }), true);

} // namespace

} // namespace reference
