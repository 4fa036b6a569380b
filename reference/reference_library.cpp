#include "reference/reference_library.h"

#include "reference/fr_hron.h"
#include "reference/show_therm.h"

void ReferenceLibrary::ShowHron() { ::ShowHron(); }

void ReferenceLibrary::ShowTherm() { ::ShowTherm(); }

ReferenceLibrary &referenceLibrary()
{
    static ReferenceLibrary library;
    return library;
}
