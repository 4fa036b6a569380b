#pragma once
// The reference library as the rest of the program reaches it (reference_services.h):
// every window. The start-up installs it; it also serves while nothing is installed.

#include "services/reference_services.h"

namespace reference {

class ReferenceLibrary : public ReferenceServices {
public:
    void ShowDoc() override;
    void ShowHron() override;
    void ShowTherm() override;
    void ShowPers() override;
    void ShowList() override;
    void ShowFind() override;
    void ShowDop() override;
    void ShowKlass() override;
    void HideForIdleDemo() override;
    void LoadAlbum(const QString &file) override;
    void LoadParagraphText(const QString &prefix, int16_t section, int32_t offset) override;
    void PrintParagraphText(const QString &title, const QString &text) override;
    void FreeChronology() override;
};

// The one instance the start-up installs with reference::setServices().
ReferenceLibrary &referenceLibrary();

} // namespace reference
