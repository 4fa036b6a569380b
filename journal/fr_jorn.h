#pragma once
// The class journal FR_Jorn: the journal picture FXPhon with one row Uchenik(0..11) per
// pupil (row 0 is the teacher's, showing a sample entry) and one mark cell Ocenka(c) per
// course section, c = 9 * row + 9 - section. The journal loop (show_jorn.h) shows
// it and waits for LExit's Tag: "1" leaves, "Call \R<n>" runs section n's script.
//
// A cell of a pupil's own row enters the section: the previous pupil's work ends, a pupil
// working elsewhere (LOG within 300 s) is turned away, the password is asked, the
// protocol opens with "<date> Вход в раздел <n>" and the guide character introduces the
// section once. A click on a row ends the work too, then opens the teacher panel (row 0),
// the registration form (an empty row) or the list of pupils in no row (a named row, while
// that list has entries). Names and marks are drawn onto the picture (Repaint).

#include "journal/journal_store.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <array>
#include <functional>

namespace journal {

class FR_JornForm : public plat::Form {
    Q_OBJECT
public:
    FR_JornForm();

    static constexpr int kRows = 12;
    static constexpr int kCells = 9 * kRows;
    plat::PictureBox *FXPhon = nullptr;         // the journal picture, names and marks drawn on it
    std::array<plat::Image *, kRows> Uchenik{}; // the rows; Tag = the row's caption
    std::array<plat::Image *, kCells> Ocenka{}; // the cells; Tag = the mark shown
    plat::Image *LExit = nullptr;               // the exit zone; Tag = the journal's result
    plat::ComboBox *ListUsers = nullptr;        // the pupils in no row, over a named row
    plat::Label *Help = nullptr;                // the tip
    plat::Timer *TimerHelp = nullptr;           // shows a placed tip 500 ms later

    // The journal picture as loaded; names and marks are drawn over a copy of it, kept
    // from one drawing to the next.
    void setBackground(const QImage &picture);
    // Fills rows 1..11 from the pupil files again (after a registration, a list choice,
    // the teacher panel) and redraws.
    void Refill();
    void Repaint();
    const JournalData &data() const { return m_data; }

    void Uchenik_Click(int row);
    void Uchenik_MouseMove(int row, int button = 0, int shift = 0, double x = 0, double y = 0);
    // Points the registration hint at the first row without a pupil (none when full).
    void PointToFirstFreeRow();
    void Ocenka_Click(int index);
    void Ocenka_MouseMove(int index);
    void ListUsers_Click();
    void LExit_Click();
    void Form_KeyDown(int &keyCode);

private:
    void Form_Load();
    void layOut();
    void applyStates();
    void hideTip();
    void placeTip(const QString &text, double left, double top);
    bool cellEnterable(int index) const;
    // One text drawn on the page: a row's caption or a cell's mark.
    struct Ink {
        QRectF Box;
        QString Text;
        bool Mark = false;
        bool operator==(const Ink &) const = default;
    };
    // The texts the rows and cells show now (the rows' tooltips are set on the way).
    QList<Ink> inksToDraw(const QFont &font);
    // A row's caption as it fits its row, measured again only when the caption, the font
    // or the row's width changed (each fill draws the same names again).
    struct FittedCaption {
        QString Caption;
        QFont Font;
        double Width = -1;
        QString Shown;
    };
    const QString &shownCaption(int row, const QFont &font);
    // The kept page with the picture back where the last drawing put ink.
    QImage &cleanPage();
    QImage m_background;  // in the page's format
    QImage m_page;        // the picture with the names and marks, shown by FXPhon
    QList<QRect> m_inked; // where the last drawing may have put ink
    QList<Ink> m_drawn;   // what it drew, with these
    QFont m_drawnFont;
    QColor m_drawnColor;
    std::array<FittedCaption, kRows> m_fitted;
    JournalData m_data;
    int m_fills = 0; // a fill run inside another (a registration it asked for) wins
};

// The same for the pupil of the row entered last (the common file's XYZ), for work begun
// outside the journal (the classroom's examination). True when that row holds nobody
// (nobody is logged in then).
bool LogInRowPupil();

// The teacher panel opened by a click on row 0; the journal waits while TeacherPanelOpen
// is 1. The start-up installs OpenTeacherPanel (journal/fr_prof.h); without a hook
// nothing opens and the click only ends the previous pupil's work.
void setTeacherPanelHook(std::function<void()> open);

} // namespace journal
