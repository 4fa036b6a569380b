/*
 * Works on the users folder directly and keeps nothing between calls. A pupil's id comes from the
 * name of the pupil file, and the paths of that file and of the protocol are built from the id
 * again, so listing and deletion need no other key.
 */
#include "journal/teacher_panel.h"

#include "journal/journal_store.h"
#include "platform/files/profile.h"
#include "shell/scramble.h"

#include <QFile>
#include <cmath>

namespace journal {

bool WorksNow(const QString &log, double secondsSinceMidnight, const QString &logDate)
{
    return StampIsRecent(log, logDate, secondsSinceMidnight, kWorkingSeconds);
}

QList<PanelPupil> ListPanelPupils(double secondsSinceMidnight)
{
    QList<PanelPupil> pupils;
    // Each pupil's file is looked at once for the four keys read.
    const plat::ProfileReadSnapshot snapshot;
    for (const QString &file : pupilFiles().List()) {
        PanelPupil p;
        // Cuts the four characters of the extension and its dot: a name of nine characters gives
        // an id of five.
        p.Id = file.left(file.size() - 4);
        // The file's name made once for the keys read by it.
        const QString path = shell::UserFilePath(p.Id);
        shell::ReadUserFileAt(path, QStringLiteral("UN"), p.Text, QString());
        AppendLevelText(p.Id, p.Text);
        QString log, logDate;
        shell::ReadUserFileAt(path, QStringLiteral("LOG"), log, QStringLiteral("0"));
        shell::ReadUserFileAt(path, QStringLiteral("LOGDATE"), logDate, QString());
        p.WorksNow = WorksNow(log, secondsSinceMidnight, logDate);
        pupils << p;
    }
    return pupils;
}

QString DeletionQuestion(int count, const QString &text)
{
    // The wording follows the number: 3 gives "3-х учеников", 5 gives "5 учеников". The text is
    // used for a single pupil only.
    if (count == 1)
        return QStringLiteral("Вы уверены, что желаете удалить ученика ") + text + QLatin1Char('?');
    if (count >= 2 && count <= 4)
        return QStringLiteral("Вы уверены, что желаете удалить %1-х учеников?").arg(count);
    return QStringLiteral("Вы уверены, что желаете удалить %1 учеников?").arg(count);
}

QString ProtocolPath(const QString &id) { return shell::UserFilePath(id, QStringLiteral(".log")); }

bool DeletePupilFiles(const QString &id)
{
    // A pupil file that is already gone is no failure, so a call repeated after the protocol could
    // not be removed still reaches the protocol.
    if (pupilFiles().Exists(id) && !pupilFiles().Remove(id))
        return false;
    const QString protocol = ProtocolPath(id);
    return !QFile::exists(protocol) || QFile::remove(protocol);
}

} // namespace journal
