#pragma once
// The reference library's own globals, one part of the program state; what it shares
// with other floors is behind the functions of services/reference_services.h.

#include <QString>
#include <cstdint>

namespace reference {

struct ReferenceState {
    int16_t PersDepth = 0;        // open person windows (0 to 5)
    int16_t DocDepth = 0;         // open document windows
    int16_t ThermDepth = 0;       // open glossary windows
    int16_t ChronoCount = 0;      // chronology records loaded
    int16_t ThermCount = 0;       // glossary records loaded, 0 = not loaded (an outside edit clears it)
    int32_t AlbumEntryOffset = 0; // characters of the album before the heading of its entry shown
    QString DopFile;              // the additional text shown last
};

// The start-up's clean slate: no reference window open, neither the chronology nor the
// glossary loaded.
void ForgetReferenceWindows();

} // namespace reference
