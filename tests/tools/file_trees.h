#pragma once
// Whole folder trees in tests: a disc laid out from a course folder, and the files an
// installation holds, compared as a case-blind file system would.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <sys/stat.h>

namespace testenv {

// Copies the files and folders of `from` into `to` (made as needed), keeping the names'
// letter case.
inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

// The files under `folder` as paths relative to it ("ini/Course.ini"), at most `depth`
// components deep (a file in the root is 1), sorted; hidden files included.
inline QStringList filesUnder(const QString &folder, int depth = 100)
{
    QStringList files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = base.relativeFilePath(it.next());
        if (relative.count(u'/') < depth)
            files << relative;
    }
    files.sort();
    return files;
}

// The files of `expected` that `folder` lacks, names compared without letter case (the
// course's "ini" and "zast" land in the "INI" and "ZAST" already there).
inline QStringList missingCaseBlind(const QStringList &expected, const QString &folder)
{
    QStringList there;
    for (const QString &file : filesUnder(folder))
        there << file.toLower();
    QStringList missing;
    for (const QString &file : expected)
        if (!there.contains(file.toLower()))
            missing << file;
    return missing;
}

// Opens the whole tree under `root` to every account (folders 0777, files 0666), as a
// shared course and a copied settings file are: a test's second account then meets only
// the closed places the test makes.
inline void openTreeToEveryAccount(const QString &root)
{
    QDirIterator all(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    ::chmod(QFile::encodeName(root).constData(), 0777);
    while (all.hasNext()) {
        const QString path = all.next();
        ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0777 : 0666);
    }
}

} // namespace testenv
