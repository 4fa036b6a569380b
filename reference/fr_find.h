#pragma once
// The search window: the query box Text1 (Enter searches), the options "Искать
// словосочетание" (phrase) and "Найти хотя бы одно слово" (any word), at most one of them
// on, both off meaning all words, shown only while the query holds a blank; the search
// label LFind ("Поиск", "Прервать" while a search runs: a click then stops it), the hit
// list List1 and LGoto ("Переход", also a double click) that goes to the selected hit; the
// on-screen alphabet Abc for pupils who use the mouse only; LExit and Esc close (LExit's
// Tag "0"), F4 quits, Shift+F5 plays the course's "\ANEK\" scripts one after another.
// ShowFind opens it as one modal step over the background "lupa.pic".
//
// The search (full_text_search.h) handles pending events at least every 20 ms, so the
// window's labels act while it runs; they reach it only through LFind's Tag "0".

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "reference/full_text_search.h"

#include <QElapsedTimer>
#include <QPointer>

namespace reference {

class FR_FindForm : public plat::Form {
    Q_OBJECT
public:
    FR_FindForm();

    plat::FxLabel *FXPhon = nullptr;    // the background
    plat::FxLabel *FXLabel1 = nullptr;  // the prompt
    plat::TextBox *Text1 = nullptr;     // the query
    plat::FxLabel *LFind = nullptr;     // search / stop; Tag "0" asks a running search to stop
    plat::FxLabel *slsoch = nullptr;    // option: phrase; Tag "1" on
    plat::FxLabel *answ = nullptr;      // option: any word; Tag "1" on
    plat::ListBox *List1 = nullptr;     // the hits
    plat::FxLabel *LGoto = nullptr;     // go to the selected hit
    plat::FxLabel *LExit = nullptr;     // its Tag ends the window's step
    plat::ListBox *Abc = nullptr;       // the on-screen alphabet
    plat::PictureBox *PicYes = nullptr; // the mark of an option that is on
    plat::PictureBox *PicNo = nullptr;  // and of one that is off

    SearchHits hits; // the last search's hits, one a list line

    // The mode the options stand for.
    SearchMode Mode() const;

    void LFind_Click();
    void LGoto_Click();
    // Hidden for a hit's window or a demonstration; the control that had the keyboard is
    // kept.
    void goAway();
    // Shown again after a hit or a demonstration: on top, the keyboard in the control that
    // had it (the hit list, the query box).
    void comeBack();
    void List1_DblClick();
    void LExit_Click();
    void slsoch_Click();
    void answ_Click();
    void Abc_Click();
    void Text1_Change();
    void Form_KeyDown(int &keyCode, int shift);

private:
    void Form_Load();
    // An option label's click: its Tag turns over; turning on turns the other one off.
    void toggleOption(plat::FxLabel &option, plat::FxLabel &other, void (FR_FindForm::*otherClick)());
    void hitAdded(int index);
    // The hits not yet in the list join it.
    void listHits();
    // Shift+F5: every "\ANEK\*.SCR" of the program folder (at most 30, by name), played in turn.
    void RunAnekDemo();

    QElapsedTimer m_listedAt;     // when hits last joined the list
    QPointer<QWidget> m_keyboard; // the control that had the keyboard when the window went
};

// The window while ShowFind runs it, else nullptr.
FR_FindForm *FR_FindIfOpen();

// Opens the search window and returns when it has closed; FindOpen is -1 meanwhile.
void ShowFind();

} // namespace reference
