#pragma once
// A work folder with its users folder, the journal store installed, a recording setup
// service and pupil-file access that tests can make fail.

#include "journal/journal_store.h"
#include "services/setup_services.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"
#include "tests/tools/stand_ins.h"

#include <QFile>
#include <QSet>

namespace journaltest {

// Counts uploads and fetches and remembers whose journal each one concerned.
class RecordingSetup : public PlaceholderSetup {
public:
    void UploadJournal() override { uploads << journal::currentUser(); }
    void FetchJournal(const QString &) override { fetches << journal::currentUser(); }
    void ShowFullInstallation() override { ++fullInstalls; }
    QStringList uploads;
    QStringList fetches;
    int fullInstalls = 0;
};

// The real file access, with reads of chosen pupils and every rewrite made to fail.
class FailingFiles : public journal::PupilFileAccess {
public:
    NameRead ReadName(const QString &id, QString &name) override
    {
        if (failReads.contains(id)) {
            name.clear();
            return QFile::exists(shell::UserFilePath(id)) ? NameRead::Failed : NameRead::Missing;
        }
        return PupilFileAccess::ReadName(id, name);
    }
    bool Remove(const QString &id) override
    {
        return failRemoves.contains(id) ? false : journal::PupilFileAccess::Remove(id);
    }
    bool Replace(const QString &path, const QByteArray &content) override
    {
        return failReplace ? false : journal::PupilFileAccess::Replace(path, content);
    }
    QSet<QString> failReads;
    QSet<QString> failRemoves;
    bool failReplace = false;
};

class JournalTest : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        users = env.folder(QStringLiteral("work/USERS"));
        setup::setServices(&setupRecorder);
        journal::setPupilFileAccess(&files);
        for (int n = 0; n < 10; ++n)
            shell::writableState().SectionStart[n] = static_cast<int16_t>(1 + 10 * n);
    }
    void TearDown() override
    {
        journal::setPupilFileAccess(nullptr);
        setup::setServices(nullptr);
    }
    // A registered pupil: UN, UR and UM in the pupil's file.
    void addPupil(const QString &id, const QString &name, const QString &level = QStringLiteral("1"),
                  const QString &month = QStringLiteral("01"))
    {
        ASSERT_TRUE(shell::WriteUserValue(id, QStringLiteral("UN"), name));
        ASSERT_TRUE(shell::WriteUserValue(id, QStringLiteral("UR"), level));
        ASSERT_TRUE(shell::WriteUserValue(id, QStringLiteral("UM"), month));
    }
    QString common(const QString &key) const
    {
        QString v;
        shell::ReadCommonValue(key, v, QStringLiteral("<missing>"));
        return v;
    }
    QString pupil(const QString &id, const QString &key) const
    {
        QString v;
        shell::ReadUserIni(id, key, v, QStringLiteral("<missing>"));
        return v;
    }
    QByteArray fileBytes(const QString &name) const
    {
        QFile f(users + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString users;
    RecordingSetup setupRecorder;
    FailingFiles files;
};

} // namespace journaltest
