/*
 * Supplies a display that answers from lists and a fixture that puts recorders in place of the
 * program's outward effects. SetUp installs both before a test loads a form, and ends or started
 * programs are then only noted. Modal steps run whenever the virtual clock processes events.
 */
#include "tests/startprog/startprog_helpers.h"

#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "setup/copying.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace startprog_test {

bool FakeModes::current(startprog::DisplayMode &mode)
{
    if (currentIndex < 0 || currentIndex >= int(modes.size()))
        return false;
    mode = modes[size_t(currentIndex)];
    return true;
}

bool FakeModes::mode(int n, startprog::DisplayMode &mode)
{
    if (n < 0 || n >= int(modes.size()))
        return false;
    mode = modes[size_t(n)];
    return true;
}

// Every request is recorded, refused ones too, but only a full-screen switch uses up an answer
// from results or moves currentIndex. With one failing answer queued, the first switch leaves the
// mode alone and the second succeeds.
int FakeModes::change(int n, startprog::ChangeKind kind)
{
    calls.push_back({n, int(kind)});
    if (kind != startprog::ChangeFullScreen)
        return startprog::ChangeSuccessful;
    // Runs before the answer is taken, so the hook still sees the old mode.
    if (onSwitch)
        onSwitch();
    const int result = results.empty() ? startprog::ChangeSuccessful : results.front();
    if (!results.empty())
        results.pop_front();
    if (result == startprog::ChangeSuccessful)
        currentIndex = n;
    return result;
}

void StartTest::SetUp()
{
    qputenv("KRONAV_DRIVE_C", env.folder("C").toUtf8());
    startprog::setDisplayModes(&fake);
    startprog::StartState &st = startprog::startState();
    st.end = [this](int code) { ends.push_back(code); };
    st.startProgram = [this](const QString &program, const QStringList &arguments) {
        started.push_back({program, arguments});
        return true;
    };
    env.clock.onDoEvents = [this] { steps.pump(); };
}

void StartTest::TearDown()
{
    // Detached first, so that no leftover step runs while the forms are being unloaded.
    env.clock.onDoEvents = nullptr;
    startprog::UnloadStartForms();
    setup::UnloadFR_Wait();
    qunsetenv("KRONAV_DRIVE_C");
    if (!m_previousFolder.isEmpty())
        QDir::setCurrent(m_previousFolder);
}

void StartTest::enterFolder(const QString &folder)
{
    // Only the first call remembers: going from A to B and then to C still leads back to A.
    if (m_previousFolder.isEmpty())
        m_previousFolder = QDir::currentPath();
    QDir::setCurrent(folder);
}

QString StartTest::setting(const QString &key, int edition) const
{
    return plat::readProfileString(plat::windowsFolder() + QStringLiteral("/KRONAV%1.INI").arg(edition),
                                   QStringLiteral("VemraSoft"), key, QStringLiteral("<missing>"));
}

QStringList StartTest::settingLines(int edition) const
{
    QFile f(plat::windowsFolder() + QStringLiteral("/KRONAV%1.INI").arg(edition));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped, so the line break at the end adds no entry.
    return plat::fromCp1251(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void StartTest::click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

} // namespace startprog_test
