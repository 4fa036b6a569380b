#pragma once
// The creative tasks of the current section (works/task_store.h): FR_Prakt lists their
// titles sorted, each entry's ItemData the index of its base name, so that sorting by
// title never loses the file. "Работа" gives the pupil an own copy of the task's template
// and opens it in the album viewer and the works editor; the menu "Учителю" creates,
// edits and deletes tasks. The Training command shows it and waits while it is visible;
// closing only hides it.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QStringList>
#include <array>

class QAction;
class QMenuBar;

class TovrelButton;

namespace works {

class FR_PraktForm : public plat::Form {
    Q_OBJECT
public:
    FR_PraktForm();

    plat::ListBox *ListPr = nullptr;
    TovrelButton *StartWork = nullptr;
    TovrelButton *GoComment = nullptr; // made hidden; nothing shows it
    TovrelButton *LExit = nullptr;
    QMenuBar *Menu = nullptr;
    std::array<QAction *, 6> Teacher{}; // items 0, 4 and 5 hidden, as designed

    // Rebuilds the list from the section's folder.
    void FillListPr();
    // The pupil starts the selected task (the first when none is selected).
    void StartWork_Click();
    void Teacher_Click(int index);
    void LExit_Click();
    // Base names by the entries' ItemData.
    const QStringList &names() const { return m_names; }

private:
    void Form_Load();
    void Form_Resize();
    // Selects the first entry when none is; false for an empty list.
    bool selectSomething();
    QString selectedName() const;
    // Runs one command line of the script on the next call level.
    void runCommand(const QString &command);
    void comeBack();

    QStringList m_names;
};

// The window while it is loaded, else nullptr.
FR_PraktForm *FR_PraktIfLoaded();
FR_PraktForm &FR_Prakt();
void UnloadPrakt();

} // namespace works
