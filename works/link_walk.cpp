#include "works/link_walk.h"

#include "lecture/choice.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/trace.h"
#include "script/command_line.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/replay.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "shell/textutil.h"
#include "lecture/fr_photo.h"
#include "stage/illustration.h"
#include "services/stage_services.h"

namespace works {

namespace {

// A last piece that would start a clip, a sub-script or a reference window is left out:
// it would wait for the pupil or cover the stage.
bool skippedAsLast(const QString &piece)
{
    return piece.startsWith(QLatin1String("Video ")) || piece.startsWith(QLatin1String("Call "))
           || piece == QLatin1String("Hron") || piece == QLatin1String("Pers") || piece == QLatin1String("Therm")
           || piece == QLatin1String("Doc");
}

// Runs a piece; false when the row ends here. The pieces come from a work file, so they
// pass the same allow-list as a pupil's double-clicked link; a refused one ends the row
// as an unknown command does, without a message for every row (`refused` names it; the
// closing message lists the rows).
bool runPiece(const QString &piece, QString &refused)
{
    const QString word = stage::PupilWorkRefusedWord(piece);
    if (!word.isEmpty()) {
        plat::trace(plat::TraceTopic::Commands, QStringLiteral("work link refused \"%1\": %2").arg(word, piece));
        // A word no command has is a slip in the text, ended as the engine ends it; a
        // command the work may not run is named to the pupil.
        if (!script::IsUnknownCommand(piece))
            refused = word;
        return false;
    }
    return !script::ExecCommand(piece);
}

} // namespace

QStringList LinkPieces(const QString &link) { return script::SplitCommandList(link); }

IllustrationRun::IllustrationRun()
    : m_illustrationMode(stage::illustrationMode()), m_launchedFromWindow(stage::launchedFromWindow()),
      m_linkPlaybackSave(script::engine().LinkPlaybackSave), m_textFontBold(script::playerStyle().TextFontBold),
      m_clickMode(script::engine().ClickMode), m_programFolder(shell::state().ProgramFolder),
      m_stageWasVisible(lecture::FR_Photo().Visible())
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    shell::FR_R1().ZOrder(0);
    shell::FR_R1().Refresh();
    script::ExecCommand(QStringLiteral("Phon \"\\Black.pcx\""));
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    photo.Show(); // what is captured must be drawn
    photo.raiseScreen();
    photo.setEnabled(true);
    stage::setIllustrationMode(true);
}

IllustrationRun::~IllustrationRun()
{
    stage::setIllustrationMode(m_illustrationMode);
    stage::setLaunchedFromWindow(m_launchedFromWindow);
    script::SetLinkPlaybackSave(m_linkPlaybackSave);
    script::SetClickMode(m_clickMode);
    script::SetTextFontBold(m_textFontBold);
    if (lecture::FR_PhotoLoaded()) {
        // The pupil goes back to the screen the works were opened from (a section menu on
        // its picture), not to the black background and the last row's pictures.
        lecture::FR_PhotoForm &photo = lecture::FR_Photo();
        lecture::ClearPictures();
        m_background.restore();
        photo.setEnabled(false);
        if (!m_stageWasVisible)
            photo.Hide();
    }
    shell::FR_R1().ZOrder(1); // the black cover goes back behind every form
    plat::Screen::setMousePointer(plat::vbDefault);
    shell::ChangeToFolder(m_programFolder);
}

QString IllustrationRun::walkRow(int row, const QString &link, bool withVideo, const CapturePoint &capture)
{
    if (link.isEmpty())
        return QString();
    if (link.contains(QLatin1String("Legenda")) || link.contains(QLatin1String("Select")))
        stage::setLaunchedFromWindow(true);
    script::ResetPlayerDefaults();
    lecture::ClearTextLabels();
    script::SetTextFontBold(1);
    script::SetLinkPlaybackSave(1);
    script::SetClickMode(1); // no waiting for clicks
    lecture::FR_Photo().raiseScreen();

    const QStringList pieces = LinkPieces(link);
    const int16_t video = withVideo ? -1 : 0;
    QString refused;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const bool last = i + 1 == pieces.size();
        if (shell::IsIllustratedCommand(piece, video)) {
            capture(piece, last);
            continue;
        }
        const QString word = script::ScriptLineWord(piece);
        if (word == QLatin1String("Stop") || word == QLatin1String("End"))
            break; // the illustration ends here, the program does not
        if (last && skippedAsLast(piece))
            break;
        if (!runPiece(piece, refused))
            break;
    }
    stage::setLaunchedFromWindow(false);
    if (!refused.isEmpty())
        m_refusedRows << QStringLiteral("строка %1 — «%2»").arg(row + 1).arg(refused);
    return refused;
}

QString IllustrationRun::refusedRowsNote() const
{
    if (m_refusedRows.isEmpty())
        return QString();
    return QStringLiteral("Иллюстрации не показаны (команды в работе ученика не выполняются): ")
           + m_refusedRows.join(QStringLiteral("; ")) + u'.';
}

} // namespace works
