#include "journal/registration.h"

#include "journal/journal_store.h"
#include "journal/password.h"
#include "platform/text/text.h"
#include "shell/scramble.h"

#include <QDate>
#include <algorithm>
#include <QDir>
#include <QFileInfo>

namespace journal {

const char16_t *const kAlreadyRegistered = u"Такой ученик уже зарегистрирован.";
const char16_t *const kRowTaken =
    u"Эту строку журнала только что занял другой ученик. Журнал обновлён: выберите свободную строку.";

namespace {

constexpr int kNameLimit = 21;
constexpr int kRows = 11;

QString rowId(int row)
{
    QString id;
    shell::ReadCommonValue(QStringLiteral("U%1").arg(row), id, QString());
    return id;
}

// A last-work text as a date, in the forms the program writes ("dd.MM.yyyy") and older
// short ones; an invalid date for anything else.
QDate workDate(const QString &text)
{
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy"}) {
        const QDate d = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return QDate();
}

} // namespace

QString RegistrationDisplayName(const QString &surname, const QString &firstName, const QString &secondName)
{
    const QString sp = QStringLiteral(" ");
    QString name = (surname + sp + firstName + sp + secondName).trimmed();
    if (name.size() <= kNameLimit)
        return name;
    name = (surname + sp + firstName).trimmed();
    if (name.size() <= kNameLimit)
        return name;
    if (secondName.trimmed().isEmpty())
        name = (surname + sp + firstName.left(1) + QStringLiteral(".")).trimmed();
    else
        name = (surname + sp + firstName.left(1) + QStringLiteral(". ") + secondName.left(1) + QStringLiteral("."))
                   .trimmed();
    if (name.size() <= kNameLimit)
        return name;
    return surname.trimmed();
}

bool RegistrationYearAccepted(const QString &text, int currentYear)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    int year = t.toInt(&ok);
    if (!ok)
        year = 0;
    return year >= 1900 && year < currentYear;
}

QString CharactersOutsideCodePage(const QString &text)
{
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the 16-bit range is two QChars: both go together.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, length);
        i += length - 1;
        const bool stored = length == 1 && (c[0] == u'?' || plat::toCp1251Char(c[0]) != '?');
        if (!stored && !found.contains(c))
            found += c;
    }
    return found;
}

QString UnstorableCharactersMessage(const QString &characters)
{
    return QStringLiteral("Журнал не может сохранить эти знаки: %1. Замените их, пожалуйста.").arg(characters);
}

int RegistrationRowToFree(int journalRow, const QDateTime &now)
{
    QDateTime oldest = now;
    int candidate = journalRow == 1 ? 2 : 1;
    // A row that names a pupil of an earlier row (another program wrote it so) is that
    // pupil: her work counts once.
    QStringList seen = {rowId(journalRow)};
    for (int r = 1; r <= kRows; ++r) {
        if (r == journalRow)
            continue;
        const QString id = rowId(r);
        if (id.isEmpty())
            return 0;
        if (std::any_of(seen.begin(), seen.end(), [&](const QString &other) { return SamePupil(other, id); }))
            continue;
        seen << id;
        const QDate date = workDate(GetLastWorkDate(id));
        if (!date.isValid()) {
            candidate = r;
        } else if (QDateTime(date, QTime(0, 0)) < oldest) {
            oldest = QDateTime(date, QTime(0, 0));
            candidate = r;
        }
    }
    return candidate;
}

RegistrationResult RegisterPupil(const PupilEntries &e, int journalRow, const QDateTime &now, QString *idOut,
                                 QString *why)
{
    const QString name = RegistrationDisplayName(e.Surname, e.FirstName, e.SecondName);
    const QString id = MakePupilId(name, e.Level, e.Month, e.Day, e.Year);
    if (idOut)
        *idOut = id;
    const QString password = HashPassword(e.Password);
    if (!e.Password.isEmpty() && password.isEmpty())
        return RegistrationResult::Failed;

    // The users folder of a fresh work folder comes with its first pupil.
    QDir().mkpath(QFileInfo(shell::CommonUserFilePath()).absolutePath());
    // Another computer on the same users folder may register or fill its journal at this
    // moment: the row is taken, and the pupil's file written, while no fill can run.
    const JournalRowsLock rows;
    if (!rows.held()) {
        if (why)
            *why = rows.whyNotHeld();
        return RegistrationResult::RowsNotLocked;
    }
    QString known;
    shell::ReadUserIni(id, QStringLiteral("UN"), known, QString());
    if (!known.trimmed().isEmpty())
        return RegistrationResult::AlreadyRegistered;
    if (!rowId(journalRow).isEmpty())
        return RegistrationResult::RowTaken;
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    setCurrentUser(id);
    // The pupil's keys go into the file in one rewrite. The row names the pupil only once
    // the file holds the name: a journal that reads the rows without the lock (an older
    // program) would take a named row without a name for a dead one and delete the new
    // pupil's file.
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("UR"), QString::number(e.Level)},
        {QStringLiteral("PA"), password},
        {QStringLiteral("UN"), name},
        {QStringLiteral("SN"), e.Surname},
        {QStringLiteral("FN"), e.FirstName},
        {QStringLiteral("SEN"), e.SecondName},
        {QStringLiteral("UM"), two(e.Month)},
        {QStringLiteral("UD"), two(e.Day)},
        {QStringLiteral("UY"), QStringLiteral("%1").arg(e.Year, 4, 10, QLatin1Char('0'))},
    };
    bool written = true;
    {
        plat::ProfileWriteBatch keys;
        for (const auto &[key, value] : values)
            written = shell::WriteUserValue(id, key, value) && written;
        written = keys.commit() && written;
    }
    // The pupil's row and the row freed for the next pupil go into the common file in one
    // rewrite too: a registration is whole or not at all, and a pupil file whose row the
    // common file could not take goes again.
    if (written) {
        plat::ProfileWriteBatch seats;
        written = shell::WriteCommonValue(QStringLiteral("U%1").arg(journalRow), id);
        if (const int row = RegistrationRowToFree(journalRow, now))
            written = shell::WriteCommonValue(QStringLiteral("U%1").arg(row), QString()) && written;
        written = seats.commit() && written;
    }
    if (!written) {
        pupilFiles().Remove(id);
        setCurrentUser(QString());
        return RegistrationResult::Failed;
    }
    setCurrentUser(QString());
    return RegistrationResult::Registered;
}

} // namespace journal
