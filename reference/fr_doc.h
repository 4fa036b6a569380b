#pragma once
// The document window FR_Doc: the documents a lecture paragraph refers to, as an open book
// of two pages over the full-screen folder picture "papka.pic". A click on the right page
// (PgDn, End) turns forward, on the left page (PgUp) back, Home goes back eight spreads;
// the links of the text lie over their words as separate labels; the print label prints
// the documents chosen by number in the list beside it. Each window keeps its own
// document file and filter, so F3 and printing in a window under another act on that
// window's documents. The window ends its step by writing "1" into LExit's Tag; its
// opener is ShowDoc, on the document window stack (section_windows.h).

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "reference/doc_pages.h"

#include <vector>

namespace reference {

class FR_DocForm : public plat::Form {
    Q_OBJECT
public:
    static constexpr int kLinkLabels = 61;

    // The window shows `target`'s documents; Load lays them out.
    explicit FR_DocForm(const DocTarget &target);

    plat::FxLabel *FXPhon = nullptr;         // the folder picture
    plat::FxLabel *FXR = nullptr;            // left page; click = previous spread
    plat::FxLabel *FXT = nullptr;            // right page; click = next spread
    plat::ControlArray<plat::FxLabel> FXPod; // link labels 0..60
    plat::FxLabel *LExit = nullptr;          // its Tag is the window's result
    plat::FxLabel *FXPrint = nullptr;        // prints the documents of ListDoc
    plat::FxLabel *FXLabel1 = nullptr;       // "Печать документов:"
    plat::TextBox *ListDoc = nullptr;        // numbers of the documents to print, "3;5"

    QString DocFile;   // the document file, as the target names it
    QString DocFilter; // ";3;5;", or empty for every document
    int DocSpread = 0; // the spread shown, 0 for the first
    int DocLinesPerPage = 1;
    double DocLineHeight = 0; // twips
    int DocLinkCount = 0;     // FXPod(0 .. DocLinkCount - 1) are in use
    DocBook Book;             // the display lines
    std::vector<LaidLink> Links;

    // Places the used link labels for the spread shown.
    void PaintPod();

    // Event handlers (tests call them too).
    void FXT_Click();
    void FXR_Click();
    void FXPod_Click(int index);
    void LExit_Click();
    void FXPrint_Click();
    void FXPrint_MouseMove();
    void Form_KeyDown(int &keyCode);

private:
    void Form_Load();
    void LoadDocPages();
    void turn(bool forward);
    bool m_turning = false; // a page turn runs
};

// Opens the document window on the target of the document button (FR_Menu.Comm(6)):
// "<file>[,<numbers each ended by ;>][~~tooltip]". Returns when the window has closed; at
// once when the target is empty, while the engine replays or skips lines, or when five
// document windows are open.
void ShowDoc();

// DocWindows(depth), 1 to 5: the document window open at that depth, nullptr when none.
FR_DocForm *DocWindow(int depth);

} // namespace reference
