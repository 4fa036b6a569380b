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
    const QString word = PupilWorkRefusedWord(piece);
    if (!word.isEmpty()) {
        plat::trace(plat::TraceTopic::Commands, QStringLiteral("work link refused \"%1\": %2").arg(word, piece));
        // A word no command has is a slip in the text, ended as the engine ends it; a
        // command the work may not run is named to the pupil.
        if (!IsUnknownCommand(piece))
            refused = word;
        return false;
    }
    return !ExecCommand(piece);
}

} // namespace

QStringList LinkPieces(const QString &link) { return SplitCommandList(link); }

IllustrationRun::IllustrationRun()
    : m_illustrationMode(illustrationMode()), m_launchedFromWindow(launchedFromWindow()),
      m_linkPlaybackSave(engine().LinkPlaybackSave), m_textFontBold(playerStyle().TextFontBold),
      m_clickMode(engine().ClickMode), m_programFolder(shell().ProgramFolder), m_stageWasVisible(FR_Photo().Visible())
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    FR_R1().ZOrder(0);
    FR_R1().Refresh();
    ExecCommand(QStringLiteral("Phon \"\\Black.pcx\""));
    FR_PhotoForm &photo = FR_Photo();
    photo.Show(); // what is captured must be drawn
    photo.raiseScreen();
    photo.setEnabled(true);
    setIllustrationMode(true);
}

IllustrationRun::~IllustrationRun()
{
    setIllustrationMode(m_illustrationMode);
    setLaunchedFromWindow(m_launchedFromWindow);
    engine().LinkPlaybackSave = m_linkPlaybackSave;
    engine().ClickMode = m_clickMode;
    playerStyle().TextFontBold = m_textFontBold;
    if (FR_PhotoLoaded()) {
        // The pupil goes back to the screen the works were opened from (a section menu on
        // its picture), not to the black background and the last row's pictures.
        FR_PhotoForm &photo = FR_Photo();
        ClearPictures();
        m_background.restore();
        photo.setEnabled(false);
        if (!m_stageWasVisible)
            photo.Hide();
    }
    FR_R1().ZOrder(1); // the black cover goes back behind every form
    plat::Screen::setMousePointer(plat::vbDefault);
    ChangeToFolder(m_programFolder);
}

QString IllustrationRun::walkRow(int row, const QString &link, bool withVideo, const CapturePoint &capture)
{
    if (link.isEmpty())
        return QString();
    if (link.contains(QLatin1String("Legenda")) || link.contains(QLatin1String("Select")))
        setLaunchedFromWindow(true);
    ResetPlayerDefaults();
    ClearTextLabels();
    playerStyle().TextFontBold = 1;
    engine().LinkPlaybackSave = 1;
    engine().ClickMode = 1; // no waiting for clicks
    FR_Photo().raiseScreen();

    const QStringList pieces = LinkPieces(link);
    const int16_t video = withVideo ? -1 : 0;
    QString refused;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const bool last = i + 1 == pieces.size();
        if (IsIllustratedCommand(piece, video)) {
            capture(piece, last);
            continue;
        }
        const QString word = ScriptLineWord(piece);
        if (word == QLatin1String("Stop") || word == QLatin1String("End"))
            break; // the illustration ends here, the program does not
        if (last && skippedAsLast(piece))
            break;
        if (!runPiece(piece, refused))
            break;
    }
    setLaunchedFromWindow(false);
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
