#include "reference/reference_library.h"

#include "reference/fr_hron.h"

void ReferenceLibrary::ShowHron() { ::ShowHron(); }

ReferenceLibrary &referenceLibrary()
{
    static ReferenceLibrary library;
    return library;
}
