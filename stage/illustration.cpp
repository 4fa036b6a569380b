#include "stage/illustration.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "script/command_line.h"
#include "script/dispatcher.h"
#include "script/call_levels.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/replay.h"
#include "shell/link_markup.h"
#include "shell/relative_path.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include <QSet>

namespace stage {

namespace {

// The commands that only show something or pace it (the waits and the click mode the
// course's own links hold); nothing else runs from a pupil's work (no calls, no quitting,
// no reference windows, no tests).
bool isPresentationCommand(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("Pic"),  QStringLiteral("Pic0"),  QStringLiteral("Pic1"),    QStringLiteral("Pic2"),
        QStringLiteral("Pic3"), QStringLiteral("Pic4"),  QStringLiteral("Pic5"),    QStringLiteral("Pic6"),
        QStringLiteral("Pic7"), QStringLiteral("Pic8"),  QStringLiteral("Pic9"),    QStringLiteral("Phon"),
        QStringLiteral("Text"), QStringLiteral("MText"), QStringLiteral("Legenda"), QStringLiteral("Select"),
        QStringLiteral("Wav"),  QStringLiteral("Video"), QStringLiteral("Pause"),   QStringLiteral("Time"),
        QStringLiteral("Wait"), QStringLiteral("Click"),
    };
    return words.contains(word);
}

// The reference windows only open a window over the stage; a pupil's work may name them.
bool isReferenceOpener(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("Therm"), QStringLiteral("Pers"), QStringLiteral("Hron"),  QStringLiteral("Doc"),
        QStringLiteral("Dop"),   QStringLiteral("List"), QStringLiteral("Album"),
    };
    return words.contains(word);
}

// "Call" of a course script by a plain relative path, as a dropped heading of the lecture
// text makes it: no single command line (":"), no drive, no absolute path, no climbing out.
bool isCourseCall(const QString &command)
{
    QString path = script::TrimBlanks(command.mid(4));
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    return !path.isEmpty() && !path.contains(u':') && !path.contains(QLatin1String("..")) && !path.startsWith(u'/')
           && !path.contains(u'"') && !path.contains(u',') && !shell::LeavesItsFolder(path);
}

// The first command word of a " : " list that is no presentation command; "" when none.
QString refusedWordOfList(const QString &list)
{
    for (QString command : script::SplitCommandList(list)) {
        const qsizetype comment = command.indexOf(QLatin1String("~~"));
        if (comment > 0)
            command.truncate(comment);
        command = script::TrimBlanks(command);
        if (command.isEmpty())
            continue;
        const QString word = script::ScriptLineWord(command);
        if (isPresentationCommand(word) || isReferenceOpener(word))
            continue;
        if (word == QLatin1String("Call") && isCourseCall(command))
            continue;
        return word;
    }
    return QString();
}

// The first word a pupil's line may not hold: in the line itself and in the command of
// every link its texts carry (a shown link runs its command when clicked). "" when none.
QString refusedWord(const QString &line)
{
    QString word = refusedWordOfList(line);
    for (qsizetype a = line.indexOf(QLatin1String("<a")); word.isEmpty() && a >= 0;
         a = line.indexOf(QLatin1String("<a"), a + 2)) {
        const shell::links::Markup link = shell::links::readMarkup(line, a, shell::links::kCaptionReader);
        if (link.kind == shell::links::Markup::Link)
            word = refusedWordOfList(link.command);
    }
    return word;
}

} // namespace

QString PupilWorkRefusedWord(const QString &line) { return refusedWord(line); }

bool RunCommandInPhoto(const QString &line, LineOrigin origin)
{
    if (origin == LineOrigin::PupilWork) {
        const QString word = PupilWorkRefusedWord(line);
        if (!word.isEmpty()) {
            plat::MsgBox(QStringLiteral("Команда «%1» в работе ученика не выполняется.").arg(word),
                         plat::vbExclamation);
            return false;
        }
    }

    plat::Screen::setMousePointer(plat::vbHourglass);
    if (line.contains(QLatin1String("Legenda")) || line.contains(QLatin1String("Select")))
        setLaunchedFromWindow(true); // the legend and the choice list behave as opened from a window
    const int16_t bold = script::playerStyle().TextFontBold;
    setIllustrationMode(true);
    script::ExecCommand(QStringLiteral("Phon \"\\Black.pcx\""));
    script::ResetPlayerDefaults();
    script::SetTextFontBold(1);
    script::SetClickMode(1);
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    photo.setEnabled(true);
    photo.ZOrder(0);
    script::ReleaseLecture();

    script::CallScript(QLatin1Char(':') + line);

    script::HoldLecture();
    script::SetSuppressInteractive(false);
    script::CancelScriptJump();
    setIllustrationMode(false);
    // Every call level starts with ClickMode 0; the illustration leaves it at 1.
    script::SetClickMode(1);
    photo.setEnabled(false);
    script::SetTextFontBold(bold);
    setLaunchedFromWindow(false);
    return true;
}

KeptStageBackground::KeptStageBackground()
{
    if (!lecture::FR_PhotoLoaded())
        return;
    const plat::FxLabel &back = lecture::FR_Photo().PicE(0);
    m_picture = back.Picture();
    m_shown = back.Visible();
}

void KeptStageBackground::restore() const
{
    if (!lecture::FR_PhotoLoaded())
        return;
    plat::FxLabel &back = lecture::FR_Photo().PicE(0);
    back.setProp(plat::FxProp::Effect, 0);
    back.setProp(plat::FxProp::Picture, m_picture);
    back.setProp(plat::FxProp::DrawSwitch, true); // drawn at once, whatever it last played
    back.setVisible(m_shown);
}

} // namespace stage
