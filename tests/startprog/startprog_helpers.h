#pragma once
// What the start program's tests share: a display with several modes and chosen switch
// results, and a fixture with temporary XDG folders, drive C:, a recorder of ends and of
// started programs, and the modal steps run from the virtual clock.
#include "startprog/display_modes.h"
#include "tests/tools/modal_steps.h"
#include "tests/tools/testenv.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace startprog_test {

class FakeModes : public startprog::DisplayModes {
public:
    std::vector<startprog::DisplayMode> modes;
    int currentIndex = 0;
    std::deque<int> results;                // answers of the tried switches (0 when none left)
    std::vector<std::pair<int, int>> calls; // (mode number, kind) of every switch asked for
    std::function<void()> onSwitch;         // called as a full-screen switch is made

    bool current(startprog::DisplayMode &mode) override;
    bool mode(int n, startprog::DisplayMode &mode) override;
    int change(int n, startprog::ChangeKind kind) override;
};

class StartTest : public testenv::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The value of a key of KRONAV<edition>.INI ("<missing>" when absent).
    QString setting(const QString &key, int edition = 20) const;
    // The lines of the settings file, as written.
    QStringList settingLines(int edition = 20) const;
    static void click(QWidget *w);
    // Makes `folder` the current folder until the test ends (the start program works in
    // the folder it was started in).
    void enterFolder(const QString &folder);

    FakeModes fake;
    testenv::ModalSteps steps;
    std::vector<int> ends; // codes the program ended with
    std::vector<std::pair<QString, QStringList>> started;

private:
    QString m_previousFolder;
};

} // namespace startprog_test
