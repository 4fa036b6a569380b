#pragma once
// FR_Removerall, the removal program's window: four check boxes for what goes (the
// program's items and copies, the work folder, the settings file, the program group) and
// "Удалить" / "Отмена". Its Load does the whole start: the command line, the silent "Exit"
// mode, the refusal while the course runs; a run that ends there never shows the window.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "remover/remover_command.h"

class FR_RemoverallForm : public plat::Form {
    Q_OBJECT
public:
    // `commandLine`: the program's arguments joined by blanks.
    explicit FR_RemoverallForm(const QString &commandLine);

    plat::CheckBox *ChProg = nullptr;
    plat::CheckBox *ChVDIR = nullptr;
    plat::CheckBox *ChJourn = nullptr;
    plat::CheckBox *ChGroup = nullptr;
    plat::Label *LabelKept = nullptr;        // why a work folder is kept, where its box is hidden
    plat::CommandButton *Command1 = nullptr; // "Удалить"
    plat::CommandButton *Command2 = nullptr; // "Отмена"

    void Command1_Click();
    void Command2_Click();

    // The run is over (Exit mode, refusal, removal done, cancelled or closed): the program
    // ends; a window that was shown is hidden.
    bool Ended() const { return m_ended; }
    // The work folder as read from the settings file, and why it may not be removed whole
    // (empty when it may).
    QString WorkFolder() const { return m_workFolder; }
    QString WorkFolderRefusalReason() const { return m_refusal; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void End();

    RemoverCommandLine m_command;
    QString m_startFolder;
    QString m_storedWorkFolder;
    QString m_workFolder;
    QString m_refusal;
    bool m_ended = false;
};
