/*
 * Puts Qt's own texts and the file dialog's dates into Russian. loadQtTranslations() first loads
 * Qt's catalogue and installs nothing if that fails. Qt asks the translator installed last before
 * the earlier ones, so the catalogue answers first and FileTypeNames fills in what it lacks.
 * showRussianDates() works on one dialog at a time, through a proxy model.
 */
#include "platform/runtime/translations.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace plat {

namespace {

const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// The file dialog's type names that Qt's Russian translations do not hold.
class FileTypeNames : public QTranslator {
public:
    using QTranslator::QTranslator;
    // QTranslator calls itself empty while no file is loaded; this one answers from code and has
    // to say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct {
            const char *english;
            const char16_t *russian;
        } names[] = {{"Folder", u"Папка"},
                     {"File Folder", u"Папка"},
                     {"Drive", u"Диск"},
                     {"Shortcut", u"Ярлык"},
                     {"Unknown", u"Неизвестный"}};
        for (const auto &n : names)
            if (qstrcmp(sourceText, n.english) == 0)
                return QString::fromUtf16(n.russian);
        // A null string sends Qt on to the next translator and in the end to the source text.
        return QString();
    }
};

// The dialog's file list with its "Date Modified" column written as Russian dates: Qt's
// model writes them in the system's locale, English on a system that names none.
class RussianDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Column 3 holds the modification date. lastModified() belongs to the source model and
        // needs an index of that model, hence mapToSource().
        if (files && role == Qt::DisplayRole && index.column() == 3)
            return russian().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

bool loadQtTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(russian(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(new FileTypeNames(QCoreApplication::instance()));
    return QCoreApplication::installTranslator(translator);
}

// The dialog is the proxy's parent, so the proxy is destroyed with it.
void showRussianDates(QFileDialog &dialog) { dialog.setProxyModel(new RussianDates(&dialog)); }

} // namespace plat
