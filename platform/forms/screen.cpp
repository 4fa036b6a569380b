#include "platform/forms/screen.h"

#include "platform/forms/vb.h"
#include "platform/state/program_state.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QHash>

#include <cstdlib>

namespace plat {

namespace {
// The pointer a run asked for and the beeps it made.
struct PointerAndBeeps {
    int pointer = 0;
    QImage icon;
    int beeps = 0;
};
PointerAndBeeps &shown() { return program().part<PointerAndBeeps>(); }
// Whether Qt holds the override cursor pushed here: Qt's, which a reset does not pop.
bool g_override = false;

QSize screenPixels()
{
    if (auto *s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return QSize(640, 480);
}

// Design names with the Cyrillic suffix of the old font packages name the same family.
QString baseDesignName(const QString &name)
{
    QString n = name.trimmed();
    if (n.endsWith(QLatin1String(" Cyr"), Qt::CaseInsensitive))
        n.chop(4);
    return n;
}

const QStringList &aliases()
{
    static const QStringList list{QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                                  QStringLiteral("Courier New"), QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Georgia")};
    return list;
}

// The installed families and what the names asked for gave, kept while the application
// that listed them lives and adds or removes no font: every control a form scales asks,
// and each listing and match cost more than the control itself.
struct KnownFonts {
    QPointer<QGuiApplication> listedBy;
    QStringList families;
    QHash<QString, QString> matched; // by name as asked
    QStringList fonts;               // Screen::Fonts(), once made
};

KnownFonts &knownFonts()
{
    KnownFonts &known = program().part<KnownFonts>();
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || known.listedBy != app) {
        known = KnownFonts();
        if (app) {
            known.listedBy = app;
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] {
                KnownFonts &known = program().part<KnownFonts>();
                known.families.clear();
                known.matched.clear();
                known.fonts.clear();
            });
        }
    }
    if (known.families.isEmpty())
        known.families = QFontDatabase::families();
    return known;
}

QString lookUpFamily(const QString &name);

// The family fontconfig actually gives for a name, or "" when it falls back to a
// default family that has nothing to do with the name.
QString matchedFamily(const QString &name)
{
    KnownFonts &known = knownFonts();
    if (const auto kept = known.matched.constFind(name); kept != known.matched.constEnd())
        return *kept;
    const QString family = lookUpFamily(name);
    if (known.listedBy)
        known.matched.insert(name, family);
    return family;
}

QString lookUpFamily(const QString &name)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        // The serif that courses below edition 20 set their captions and texts in has no
        // free metric twin here; the Times stand-in is a little narrower, so lines that
        // fitted still fit.
        {QStringLiteral("georgia"), QStringLiteral("Liberation Serif")},
    };
    const QString key = name.toLower();
    const QStringList families = knownFonts().families;
    // The metric-compatible stand-in where it is installed.
    const QString stand = known.value(key);
    if (!stand.isEmpty() && families.contains(stand, Qt::CaseInsensitive))
        return stand;
    QFont f(name);
    const QString got = QFontInfo(f).family();
    if (got.compare(name, Qt::CaseInsensitive) == 0 || !stand.isEmpty())
        return families.contains(got, Qt::CaseInsensitive) ? got : QString();
    return QString();
}
} // namespace

QCursor cursorFor(int pointer, const QImage &icon)
{
    switch (pointer) {
    case vbHourglass:
        return QCursor(Qt::WaitCursor);
    case vbIbeam:
        return QCursor(Qt::IBeamCursor);
    case 2:
        return QCursor(Qt::CrossCursor);
    case 13:
        return QCursor(Qt::BusyCursor);
    case 5:
    case 15:
        return QCursor(Qt::SizeAllCursor);
    case vbSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case 99:
        if (!icon.isNull())
            return QCursor(QPixmap::fromImage(icon));
        return QCursor(Qt::ArrowCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

double Screen::Width() { return pixelsToTwips(screenPixels().width()); }
double Screen::Height() { return pixelsToTwips(screenPixels().height()); }
double Screen::TwipsPerPixelX() { return kTwipsPerPixel; }
double Screen::TwipsPerPixelY() { return kTwipsPerPixel; }

int Screen::MousePointer() { return shown().pointer; }

void Screen::setMousePointer(int pointer)
{
    shown().pointer = pointer;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (g_override) {
        QGuiApplication::restoreOverrideCursor();
        g_override = false;
    }
    if (pointer != vbDefault) {
        QGuiApplication::setOverrideCursor(cursorFor(pointer, shown().icon));
        g_override = true;
    }
}

QImage Screen::MouseIcon() { return shown().icon; }

void Screen::setMouseIcon(const QImage &icon)
{
    shown().icon = icon;
    if (shown().pointer == vbCustom)
        setMousePointer(vbCustom);
}

QStringList Screen::Fonts()
{
    if (!knownFonts().fonts.isEmpty())
        return knownFonts().fonts;
    QStringList list = knownFonts().families;
    for (const QString &alias : aliases())
        if (!list.contains(alias, Qt::CaseInsensitive) && !matchedFamily(alias).isEmpty())
            list << alias;
    if (knownFonts().listedBy)
        knownFonts().fonts = list;
    return list;
}

QString resolveFontFamily(const QString &name)
{
    const QString base = baseDesignName(name);
    if (knownFonts().families.contains(name, Qt::CaseInsensitive))
        return name;
    const QString got = matchedFamily(base);
    return got.isEmpty() ? name : got;
}

bool isFontInstalled(const QString &name) { return Screen::Fonts().contains(name, Qt::CaseInsensitive); }

QString Clipboard::GetText() { return QGuiApplication::clipboard()->text(); }
void Clipboard::SetText(const QString &text) { QGuiApplication::clipboard()->setText(text); }
void Clipboard::Clear() { QGuiApplication::clipboard()->clear(); }

void Beep()
{
    ++shown().beeps;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

int beepCount() { return shown().beeps; }

bool useFixedOffscreenScreen(int w, int h)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return false;
    // A file of this process's own (test programs, and whole test suites, run side by
    // side, and one's clean-up must not take another's screen away), read by this
    // process's QGuiApplication and by the children it starts meanwhile; gone at exit.
    static QStringList written;
    const QString path = QDir::temp().filePath(
        QStringLiteral("kronav-screen-%1x%2-%3.json").arg(w).arg(h).arg(QCoreApplication::applicationPid()));
    if (written.isEmpty())
        std::atexit([] {
            for (const QString &file : written)
                QFile::remove(file);
        });
    if (!written.contains(path))
        written << path;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("{\"screens\":[{\"name\":\"test\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                           "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                .arg(w)
                .arg(h)
                .toUtf8());
    if (!f.commit())
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    return true;
}

} // namespace plat
