#pragma once
// The table exercise window Tables: a caption and up to 17 rows of 2 or 3 cells over the
// question's background picture. The first column stays put; the pupil drags a cell of
// column 2 or 3 onto another cell of the same column to swap the two (a cell keeps its
// identity, its Tag, wherever it goes). The ready label "Ответ готов" judges the table as
// one question, right only when every row is right, reports it and hides the window.
// The test window runs one table with RunTableExercise; the window stays loaded until
// the test window closes (UnloadTables), so each test reads the file's defaults afresh.

#include "exercises/table_file.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"

#include <QCursor>
#include <array>
#include <functional>

namespace exercises {

class TablesForm : public plat::Form {
    Q_OBJECT
public:
    TablesForm();

    std::array<plat::FxLabel *, kTableCellRows> col1{}; // never dragged
    std::array<plat::FxLabel *, kTableCellRows> col2{};
    std::array<plat::FxLabel *, kTableCellRows> col3{};
    plat::FxLabel *cap = nullptr;   // the table's caption
    plat::FxLabel *invis = nullptr; // the ready label
    plat::FxPic *Pict = nullptr;    // loads the background picture (hidden)
    plat::Image *Phon = nullptr;    // shows it as the window's ground; takes no mouse
    plat::Label *test = nullptr;    // measures cell texts (hidden)
    // Shows the background picture on the test page beneath too (RunTableExercise sets it).
    std::function<void(const QImage &)> GroundBeneath;
    // The drag icons: a drop is taken here, a drop is refused here.
    std::array<QCursor, 2> drag_ico;

    // The entry of the test's TableRegistry (from 1) to show next.
    int CurrentExerciseEntry = 0;
    TableSheet Sheet; // what the table file gave for the table shown
    int LaidRows = 0; // rows laid out above the menu bar; only these are judged
    QString FormPicturePath;

    // Reads and lays out the table of CurrentExerciseEntry and shows the window on top;
    // returns at once. A table that cannot be read ends the program after "Ошибкa чтения
    // файла ini\table.ini".
    void loadtable();
    void invis_Click();
    // A click on the background cuts a reaction clip short.
    void Form_Click();

private:
    void Form_Load();
    void ResetTableRows();
    void CheckTable();
    // The window is done with the table: to the back, hidden, the clip window closed.
    void finishCheck();
    void cellDragOver(plat::FxLabel &cell, plat::ControlBase &source, QChar digit);
    bool cellDragDrop(plat::FxLabel &cell, plat::ControlBase &source, QChar digit);
    QSizeF measureCell(const TextStyleBlock &font, double width, const QString &text);
};

// The window, loaded at its first use.
TablesForm &Tables();
// Unloads the window (the test window closes).
void UnloadTables();

// Shows the table of the registry entry (from 1) and waits until the pupil has answered
// it and the window has hidden itself. `groundBeneath` shows the table's background
// picture on the test page beneath it too (none without a page).
void RunTableExercise(int entry, std::function<void(const QImage &)> groundBeneath = {});

// Sets that on the controls given (a window and the controls covering its surface).
void RefuseStrayCellDrags(std::initializer_list<plat::ControlBase *> controls);

} // namespace exercises
