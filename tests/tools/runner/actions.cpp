/*
 * Turns lines of text into steps taken against the running program, the way a user or a test would
 * take them. The first word of a line picks a handler from a table and the rest is its argument;
 * the handler returns an empty text on success, else what went wrong. A line that begins with "at"
 * and a time waits in a queue until runDueActions() is called with a time that has reached it.
 * Handlers act on widgets with mouse and key events, call services, or read and write program
 * state by name. setActionContext() has to come before actions that give answers or move the
 * clock.
 */
#include "tests/tools/runner/actions.h"

#include "journal/writable_state.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/tools/runner/recorders.h"

#include "services/journal_services.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"

#include "script/engine_state.h"
#include "services/setup_services.h"
#include "shell/state.h"
#include "services/works_services.h"
#include "journal/journal_state.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <map>

namespace runner {

namespace {

// Shared by the handlers: "answer", "file" and "input" reach the recorder of answers through it
// and "advance" the clock, so it must be filled in before one of these words runs.
ActionContext g_context;

// An action that waits for its time. The word was looked up when the line was read; the rest is
// still raw text, which the handler reads when the action runs.
struct Scheduled {
    QString word;
    QString rest;
};

// The waiting actions by due time in milliseconds. A multimap keeps entries of equal time in the
// order they were inserted, so two "at 500" lines run in the order they were written.
std::multimap<qint64, Scheduled> &scheduled()
{
    static std::multimap<qint64, Scheduled> s;
    return s;
}

// Declared ahead because runAction() needs the table, while the table is built from handlers
// defined further down.
QHash<QString, ActionHandler> &table();

// The one way to a handler, for lines run at once and for delayed ones alike. An unknown word
// gives an error text, in the same form as a handler's own failure.
QString runAction(const QString &word, const QString &rest)
{
    const auto it = table().constFind(word);
    if (it == table().constEnd())
        return QStringLiteral("unknown action: ") + word;
    return it.value()(rest);
}

// "Form", "Form.Control", "Form.Control(3)": the widget, or nullptr.
QWidget *findControl(const QString &path)
{
    // "Main.cmdGo(3)" gives the groups "Main", "cmdGo" and "3"; "Main" alone leaves the last two
    // empty. An index without a control name does not match, and neither does a name that holds a
    // dot or a parenthesis.
    static const QRegularExpression re(QStringLiteral("^([^.()]+)(?:\\.([^.()]+)(?:\\((\\d+)\\))?)?$"));
    const QRegularExpressionMatch m = re.match(path.trimmed());
    if (!m.hasMatch())
        return nullptr;
    QWidget *form = nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        // Several windows may carry the same name. The first one found is taken even when hidden,
        // but a visible one found later replaces it, so a hidden form is returned only when no
        // visible one has the name.
        if (w->objectName() == m.captured(1) && (!form || w->isVisible()))
            form = w;
    }
    if (!form || m.captured(2).isEmpty())
        return form;
    const QString name = m.captured(2);
    const int index = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
    // Counts the widgets of this name as they are met. Three plain widgets of one name answer to
    // 0, 1 and 2, while a control whose Index is 5 answers to 5 wherever it stands. The count
    // moves on for indexed controls too. Without an index in the path the first widget of the name
    // is returned.
    int position = 0;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (w->objectName() != name)
            continue;
        // Elements of a control array carry their Index; other widgets count in order.
        int own = position++;
        if (const auto *c = dynamic_cast<plat::ControlBase *>(w))
            own = c->Index() >= 0 ? c->Index() : own;
        else if (w->property("Index").isValid())
            own = w->property("Index").toInt();
        if (index < 0 || own == index)
            return w;
    }
    return nullptr;
}

// The Qt key that gives a run-time key code.
int qtKeyFor(int code)
{
    // The platform code offers only the way from a Qt key to a run-time code, so the reverse table
    // is made by passing it a list of likely Qt keys, once, on first use. A code that none of them
    // gives returns 0, which the "key" action reports as an error.
    static const QHash<int, int> keys = [] {
        QHash<int, int> k;
        std::vector<int> candidates = {
            Qt::Key_Escape, Qt::Key_Tab,    Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Insert,  Qt::Key_Delete,
            Qt::Key_Pause,  Qt::Key_Home,   Qt::Key_End,       Qt::Key_Left,   Qt::Key_Up,      Qt::Key_Right,
            Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown,  Qt::Key_Shift,  Qt::Key_Control, Qt::Key_Alt};
        for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f)
            candidates.push_back(f);
        // Qt's key values from the space to Z equal the ASCII codes, so this range brings in the
        // digits, the capital letters and the punctuation between them.
        for (int c = 0x20; c <= 0x5a; ++c)
            candidates.push_back(c);
        for (int q : candidates) {
            const int vb = plat::vbKeyCode(q);
            // Keys without a run-time code are left out. Where two Qt keys give the same code the
            // earlier candidate stays, so the order of the list above decides which key is sent.
            if (vb > 0 && !k.contains(vb))
                k.insert(vb, q);
        }
        return k;
    }();
    return keys.value(code, 0);
}

// Takes a button by number or by name, in either letter case; 0 means that the text is neither.
// "7" gives 7, "8" gives 0, and "Yes" is not a number and so is looked up as "yes".
int answerCode(const QString &text)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("ok"), plat::vbOK},         {QStringLiteral("cancel"), plat::vbCancel},
        {QStringLiteral("abort"), plat::vbAbort},   {QStringLiteral("retry"), plat::vbRetry},
        {QStringLiteral("ignore"), plat::vbIgnore}, {QStringLiteral("yes"), plat::vbYes},
        {QStringLiteral("no"), plat::vbNo}};
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        return n >= 1 && n <= 7 ? n : 0;
    return names.value(text.trimmed().toLower(), 0);
}

// The words known from the start. The handlers that send input to widgets check their arguments
// first and write their "action" line just before the input goes out: a refused action leaves no
// such line, and whatever the input sets off is recorded after it. Keep that order in a new
// handler.
QHash<QString, ActionHandler> builtins()
{
    QHash<QString, ActionHandler> t;
    t.insert(QStringLiteral("answer"), [](const QString &rest) {
        const int code = answerCode(rest);
        if (code == 0)
            return QStringLiteral("bad answer: ") + rest;
        g_context.answers->answer(code);
        return QString();
    });
    // The journal exchange of a pupil, as the end of a pupil's work and a section entry run it.
    t.insert(QStringLiteral("upload"), [](const QString &rest) {
        // The upload call names no pupil, so the current user is set first. It stays set after the
        // action. The whole argument is the name, so it may hold spaces.
        journal::setCurrentUser(rest.trimmed());
        setup::services().UploadJournal();
        return QString();
    });
    // Split at the first space: "fetch anna 2 b" makes "anna" the current user and passes "2 b"
    // on. A pupil's name with a space in it therefore cannot be given here, unlike in "upload".
    t.insert(QStringLiteral("fetch"), [](const QString &rest) {
        const QString trimmed = rest.trimmed();
        journal::setCurrentUser(trimmed.section(QLatin1Char(' '), 0, 0));
        setup::services().FetchJournal(trimmed.section(QLatin1Char(' '), 1));
        return QString();
    });
    t.insert(QStringLiteral("file"), [](const QString &rest) {
        g_context.answers->answerFile(rest);
        return QString();
    });
    t.insert(QStringLiteral("input"), [](const QString &rest) {
        g_context.answers->answerInput(rest);
        return QString();
    });
    t.insert(QStringLiteral("click"), [](const QString &rest) {
        // "<target>" clicks its centre; "<target> <x> <y>" a point of it (widget pixels).
        const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QWidget *w = findControl(parts.value(0));
        if (!w)
            return QStringLiteral("no control ") + rest;
        QPoint at = w->rect().center();
        // A point is used only with exactly three words, so "click Main.picMap 10 20" hits the
        // pixel (10, 20) of the widget, and a target alone keeps the centre set above.
        if (parts.size() == 3) {
            bool okX = false, okY = false;
            at = QPoint(parts.at(1).toInt(&okX), parts.at(2).toInt(&okY));
            if (!okX || !okY)
                return QStringLiteral("bad point: ") + rest;
        }
        emitLine(QStringLiteral("action click ") + rest.trimmed());
        // The pointer is brought to the place before the button goes down, so the widget sees a
        // move first. The widget is not touched after the click, since the click may have closed
        // and deleted it.
        QTest::mouseMove(w, at);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        return QString();
    });
    t.insert(QStringLiteral("drag"), [](const QString &rest) {
        const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            return QStringLiteral("bad drag: ") + rest;
        // Each event below can run program code that deletes one of the two widgets. A QPointer
        // turns null when that happens, which is why they are tested again between the steps. A
        // drag cut short this way still counts as done and returns no error, as its line is
        // already written.
        const QPointer<QWidget> from = findControl(parts.at(0)), to = findControl(parts.at(1));
        if (!from || !to)
            return QStringLiteral("no control for drag ") + rest;
        emitLine(QStringLiteral("action drag ") + rest.trimmed());
        QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, from->rect().center());
        if (!to || !from)
            return QString();
        // The pressed control sees the mouse leave it first, as on a screen (where it
        // keeps the mouse while the button is held): a control that starts its drag once
        // the mouse has moved far enough (the viewer's labels) starts it here.
        QTest::mouseMove(from, from->mapFromGlobal(to->mapToGlobal(to->rect().center())));
        if (!to)
            return QString();
        QTest::mouseMove(to, to->rect().center());
        if (to)
            QTest::mouseRelease(to, Qt::LeftButton, Qt::NoModifier, to->rect().center());
        return QString();
    });
    t.insert(QStringLiteral("key"), [](const QString &rest) {
        const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int code = parts.value(0).toInt(&ok);
        // Text that is not a number and a code without a Qt key both end as 0, and so in the same
        // error.
        const int key = ok ? qtKeyFor(code) : 0;
        if (key == 0)
            return QStringLiteral("bad key: ") + rest;
        if (parts.size() < 2) {
            // No target: the key comes through the program's window, as the keyboard
            // delivers it, to whatever has the focus there.
            QWidget *top = QApplication::activeWindow();
            // With no active window, the first visible top-level widget that has a native window
            // stands in, because the key is sent to a QWindow. When there is an active window the
            // loop changes nothing.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!top && w->isVisible() && w->windowHandle())
                    top = w;
            if (!top || !top->windowHandle())
                return QStringLiteral("no window for key ") + rest;
            emitLine(QStringLiteral("action key ") + rest.trimmed());
            QTest::keyClick(top->windowHandle(), static_cast<Qt::Key>(key));
            return QString();
        }
        QWidget *target = findControl(parts.at(1));
        if (!target)
            return QStringLiteral("no target for key ") + rest;
        emitLine(QStringLiteral("action key ") + rest.trimmed());
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        return QString();
    });
    t.insert(QStringLiteral("type"), [](const QString &rest) {
        const QString path = rest.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space is typed as it stands, further spaces included. With no
        // text a text box is just emptied.
        const QString text = rest.section(QLatin1Char(' '), 1);
        QWidget *w = findControl(path);
        if (!w)
            return QStringLiteral("no control ") + path;
        emitLine(QStringLiteral("action type ") + rest.trimmed());
        // The text replaces the box's own (its Change runs), then comes key by key into
        // its editor, as the keyboard gives it.
        if (auto *box = dynamic_cast<plat::TextBox *>(w)) {
            box->setText(QString());
            w = box->editor();
        }
        // Widgets other than the program's own text box are not cleared first, so there the typed
        // text joins what they already hold.
        w->setFocus();
        // Key events that carry their text: QTest's keyClicks types only Latin-1.
        for (const QChar c : text) {
            // The events carry key code 0 and only their text, so code that looks at the key code
            // does not learn which key it was; use the "key" action for that. sendEvent() delivers
            // at once, which lets the events live on the stack.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
        return QString();
    });
    t.insert(QStringLiteral("menu"), [](const QString &rest) {
        // "<Form>.<Item>[(<i>)]": the form's menu item of that name (and Index), chosen.
        static const QRegularExpression re(QStringLiteral("^([^.()]+)\\.([^.()]+)(?:\\((\\d+)\\))?$"));
        const QRegularExpressionMatch m = re.match(rest.trimmed());
        QWidget *form = m.hasMatch() ? findControl(m.captured(1)) : nullptr;
        if (!form)
            return QStringLiteral("no form for menu ") + rest;
        for (QAction *a : form->findChildren<QAction *>()) {
            if (a->objectName() != m.captured(2))
                continue;
            // Without an index the first item of the name is taken. An item that has no Index
            // property reads as 0, so "(0)" finds it as well.
            if (!m.captured(3).isEmpty() && a->property("Index").toInt() != m.captured(3).toInt())
                continue;
            // A user could not choose a disabled item either, so it is an error. The search ends
            // here and does not go on to a later item of the same name.
            if (!a->isEnabled())
                return QStringLiteral("menu item disabled: ") + rest;
            emitLine(QStringLiteral("action menu ") + rest.trimmed());
            a->trigger();
            // Leaves at once after the item has run: its code may have closed the form, and the
            // list of actions may then point at deleted ones.
            return QString();
        }
        return QStringLiteral("no menu item ") + rest;
    });
    t.insert(QStringLiteral("choose"), [](const QString &rest) {
        const QString path = rest.section(QLatin1Char(' '), 0, 0);
        const QString item = rest.section(QLatin1Char(' '), 1);
        // May be null. The casts below then give null too, so a missing control is reported as "no
        // list", like a control of the wrong kind.
        QWidget *target = findControl(path);
        // Positions ("2" or "0,3"): each entry is selected in turn and raises Click.
        static const QRegularExpression positions(QStringLiteral("^\\d+(,\\d+)*$"));
        // Digits are read as positions before they are tried as text, so an entry whose text is
        // "12" has to be chosen by its place in the list.
        if (positions.match(item.trimmed()).hasMatch()) {
            auto *list = dynamic_cast<plat::ListBox *>(target);
            auto *box = dynamic_cast<plat::ComboBox *>(target);
            if (!list && !box)
                return QStringLiteral("no list ") + path;
            const int count = list ? list->ListCount() : box->ListCount();
            const QStringList picks = item.trimmed().split(QLatin1Char(','));
            // All positions are checked before the first is selected: "0,9" on a list of five
            // entries fails without changing the selection.
            for (const QString &p : picks)
                if (p.toInt() >= count)
                    return QStringLiteral("no entry ") + p + QStringLiteral(" in ") + path;
            emitLine(QStringLiteral("action choose ") + rest.trimmed());
            for (const QString &p : picks) {
                if (list)
                    list->setListIndex(p.toInt());
                else
                    box->setListIndex(p.toInt());
            }
            return QString();
        }
        // An entry's text: chosen as by its position, so it raises Click the same way.
        auto *list = dynamic_cast<plat::ListBox *>(target);
        auto *box = dynamic_cast<plat::ComboBox *>(target);
        // A plain QComboBox can be chosen from by text, though the positions above need one of the
        // platform's own lists.
        auto *combo = dynamic_cast<QComboBox *>(target);
        if (!list && !combo)
            return QStringLiteral("no list ") + path;
        int index = -1;
        if (list) {
            // The whole text must match. Of several equal entries the first is taken; a later one
            // can be reached by its position.
            const QList<QListWidgetItem *> found = list->findItems(item, Qt::MatchExactly);
            index = found.isEmpty() ? -1 : list->row(found.first());
        } else {
            index = combo->findText(item);
        }
        if (index < 0)
            return QStringLiteral("no item ") + item + QStringLiteral(" in ") + path;
        emitLine(QStringLiteral("action choose ") + rest.trimmed());
        if (list)
            list->setListIndex(index);
        else if (box)
            box->setListIndex(index);
        else
            combo->setCurrentIndex(index);
        return QString();
    });
    t.insert(QStringLiteral("select"), [](const QString &rest) {
        // Several entries of a multi-selection list, each a real left click with Ctrl held
        // on the entry (scrolled into view), as the user picks several pupils.
        const QString path = rest.section(QLatin1Char(' '), 0, 0);
        const QString item = rest.section(QLatin1Char(' '), 1).trimmed();
        auto *list = dynamic_cast<plat::ListBox *>(findControl(path));
        if (!list)
            return QStringLiteral("no list ") + path;
        static const QRegularExpression positions(QStringLiteral("^\\d+(,\\d+)*$"));
        // Only positions are taken here, not the text of an entry as in "choose".
        if (!positions.match(item).hasMatch())
            return QStringLiteral("bad entries: ") + rest;
        const QStringList picks = item.split(QLatin1Char(','));
        for (const QString &p : picks)
            if (p.toInt() >= list->ListCount())
                return QStringLiteral("no entry ") + p + QStringLiteral(" in ") + path;
        emitLine(QStringLiteral("action select ") + rest.trimmed());
        for (const QString &p : picks) {
            QListWidgetItem *entry = list->item(p.toInt());
            // The entry's rectangle is relative to the visible part of the list, so it has to be
            // scrolled in before the rectangle is asked for. The click goes to the viewport
            // because that is the widget where Qt's item views receive the mouse.
            list->scrollToItem(entry);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(entry).center());
        }
        return QString();
    });
    t.insert(QStringLiteral("advance"), [](const QString &rest) {
        bool ok = false;
        const qint64 ms = rest.trimmed().toLongLong(&ok);
        // Time only moves forward: a negative number is refused, while 0 is accepted.
        if (!ok || ms < 0)
            return QStringLiteral("bad time: ") + rest;
        g_context.clock->advance(ms);
        return QString();
    });
    t.insert(QStringLiteral("show"), [](const QString &rest) {
        QString value;
        if (!stateValue(rest.trimmed(), value))
            return QStringLiteral("no state ") + rest;
        // With a call level of 2, "show CallLevel" writes "state CallLevel=2".
        emitLine(QStringLiteral("state ") + rest.trimmed() + QLatin1Char('=') + value);
        return QString();
    });
    t.insert(QStringLiteral("set"), [](const QString &rest) {
        // Only the first "=" divides, so "CurrentLevel=a=b" sets "a=b". The name is trimmed but
        // the value is not, and without a "=" the value is empty, which the numeric settings read
        // as 0. The line is written after the change, so a refused name leaves none.
        const QString name = rest.section(QLatin1Char('='), 0, 0).trimmed();
        if (!setStateValue(name, rest.section(QLatin1Char('='), 1)))
            return QStringLiteral("cannot set ") + rest;
        emitLine(QStringLiteral("action set ") + rest.trimmed());
        return QString();
    });
    t.insert(QStringLiteral("delete"), [](const QString &rest) {
        // A file that is not there counts as a failure, so the action also tells that the file
        // existed. A relative path starts from the process's current folder.
        if (!QFile::remove(rest.trimmed()))
            return QStringLiteral("cannot delete ") + rest;
        emitLine(QStringLiteral("action delete ") + rest.trimmed());
        return QString();
    });
    t.insert(QStringLiteral("print"), [](const QString &rest) {
        emitLine(QStringLiteral("print ") + rest);
        return QString();
    });
    return t;
}

// Filled with the built-in words on first use and open to change after that, which is how
// registerAction() adds to it.
QHash<QString, ActionHandler> &table()
{
    static QHash<QString, ActionHandler> t = builtins();
    return t;
}

// Values a run may set (--set, the "set" action); add a line to extend.
const QHash<QString, std::function<void(const QString &)>> &settable()
{
    static const QHash<QString, std::function<void(const QString &)>> t = {
        {QStringLiteral("ScrambledFiles"),
         [](const QString &v) { shell::writableState().ScrambledFiles = v.toInt() != 0; }},
        // The program's scrambling key (the settings' XORKEY, 1..255), for pupil files too
        // unless the work folder's are of the older key.
        {QStringLiteral("ScrambleKey"),
         [](const QString &v) {
             // Both keys change together. "200" sets the two to 200; "300", "0" or a word falls
             // outside the range and puts both back to the default key.
             const int key = v.toInt();
             shell::writableState().ScrambleKey = shell::writableState().UsersScrambleKey =
                 key >= 1 && key <= 255 ? static_cast<uint8_t>(key) : shell::kDefaultScrambleKey;
         }},
        {QStringLiteral("SoundVolume"),
         [](const QString &v) { shell::writableState().SoundVolume = int16_t(v.toInt()); }},
        {QStringLiteral("FullInstall"),
         [](const QString &v) { shell::writableState().FullInstall = int16_t(v.toInt()); }},
        {QStringLiteral("CurrentFolderMode"),
         [](const QString &v) { shell::writableState().CurrentFolderMode = v.toInt() != 0; }},
        {QStringLiteral("OneDiscLayout"),
         [](const QString &v) { shell::writableState().OneDiscLayout = v.toInt() != 0; }},
        {QStringLiteral("PresentDisc"),
         [](const QString &v) { shell::writableState().PresentDisc = int16_t(v.toInt()); }},
        {QStringLiteral("NoAnimation"),
         [](const QString &v) { shell::writableState().NoAnimation = int16_t(v.toInt()); }},
        {QStringLiteral("SkipQuestions"),
         [](const QString &v) { shell::writableState().SkipQuestions = int16_t(v.toInt()); }},
        {QStringLiteral("HumorOff"), [](const QString &v) { shell::writableState().HumorOff = int16_t(v.toInt()); }},
        {QStringLiteral("DoubleVideo"),
         [](const QString &v) { shell::writableState().DoubleVideo = int16_t(v.toInt()); }},
        {QStringLiteral("ScaleFactor"),
         [](const QString &v) { shell::writableState().ScaleFactor = int16_t(v.toInt()); }},
        {QStringLiteral("CurrentLevel"), [](const QString &v) { shell::writableState().CurrentLevel = v; }},
        {QStringLiteral("EditionNumber"),
         [](const QString &v) { shell::writableState().EditionNumber = int16_t(v.toInt()); }},
        {QStringLiteral("IdleDemo"), [](const QString &v) { script::writableEngine().IdleDemo = int16_t(v.toInt()); }},
        {QStringLiteral("IdleMinutes"),
         [](const QString &v) { shell::writableState().IdleMinutes = int16_t(v.toInt()); }},
        {QStringLiteral("TextRunning"),
         [](const QString &v) { script::writableEngine().TextRunning = int16_t(v.toInt()); }},
        {QStringLiteral("ViewerOpen"), [](const QString &v) { works::setViewerOpen(v.toInt() != 0); }},
        {QStringLiteral("CurrentUser"), [](const QString &v) { journal::setCurrentUser(v); }},
        {QStringLiteral("JournalRow"),
         [](const QString &v) { journal::journalState().JournalRow = int16_t(v.toInt()); }},
        {QStringLiteral("CurrentSection"),
         [](const QString &v) { shell::writableState().CurrentSection = int16_t(v.toInt()); }},
        {QStringLiteral("ExchangeMode"),
         [](const QString &v) { shell::writableState().ExchangeMode = int16_t(v.toInt()); }},
    };
    return t;
}

} // namespace

// False means only that the name is unknown. A value that makes no sense for the name still
// returns true, since the setters above report nothing.
bool setStateValue(const QString &name, const QString &value)
{
    const auto it = settable().constFind(name);
    if (it == settable().constEnd())
        return false;
    it.value()(value);
    return true;
}

QStringList settableNames()
{
    // A QHash has no fixed order of keys, so the names are sorted to give the same list each time.
    QStringList names = settable().keys();
    names.sort();
    return names;
}

// Reads a value in one of two forms: "ScriptName(2)" is a field of call level 2, a bare name is a
// single value of the program. On false, `value` is left as it was.
bool stateValue(const QString &name, QString &value)
{
    static const QRegularExpression indexed(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = indexed.match(name);
    if (m.hasMatch()) {
        const int i = m.captured(2).toInt();
        // Keeps the index within the array of call levels, 0 to kLevels - 1, before it is used.
        if (i < 0 || i >= script::EngineState::kLevels)
            return false;
        const script::CallLevelEntry &level = script::engine().CallLevelState[static_cast<size_t>(i)];
        static const QHash<QString, std::function<QString(const script::CallLevelEntry &)>> fields = {
            {QStringLiteral("ScriptHandle"),
             [](const script::CallLevelEntry &l) { return QString::number(l.ScriptHandle); }},
            {QStringLiteral("ScriptName"), [](const script::CallLevelEntry &l) { return l.ScriptName; }},
            {QStringLiteral("LinesRead"), [](const script::CallLevelEntry &l) { return QString::number(l.LinesRead); }},
            {QStringLiteral("LevelResult"),
             [](const script::CallLevelEntry &l) { return QString::number(l.LevelResult); }},
            {QStringLiteral("LevelSoundFile"), [](const script::CallLevelEntry &l) { return l.LevelSoundFile; }},
            {QStringLiteral("LevelSoundPos"),
             [](const script::CallLevelEntry &l) { return QString::number(l.LevelSoundPos); }},
        };
        const auto f = fields.constFind(m.captured(1));
        if (f == fields.constEnd())
            return false;
        value = f.value()(level);
        return true;
    }
    // A separate list from the settable names: CallLevel can be read but not set, HumorOff set but
    // not read. A value wanted both ways needs an entry in each.
    static const QHash<QString, std::function<QString()>> globals = {
        {QStringLiteral("ScrambledFiles"), [] { return QString::number(shell::state().ScrambledFiles ? 1 : 0); }},
        {QStringLiteral("SoundVolume"), [] { return QString::number(shell::state().SoundVolume); }},
        {QStringLiteral("PresentDisc"), [] { return QString::number(shell::state().PresentDisc); }},
        {QStringLiteral("CallLevel"), [] { return QString::number(script::engine().CallLevel); }},
        {QStringLiteral("LectureTimeOffset"), [] { return QString::number(script::engine().LectureTimeOffset); }},
        {QStringLiteral("SuppressInteractive"), [] { return QString::number(script::engine().SuppressInteractive); }},
        {QStringLiteral("LectureOnHold"), [] { return QString::number(script::engine().LectureOnHold); }},
    };
    const auto g = globals.constFind(name);
    if (g == globals.constEnd())
        return false;
    value = g.value()();
    return true;
}

// A word that already exists gets the new handler, built-in words included. Register before
// reading lines that use the word, as even a delayed line is refused while its word is unknown.
void registerAction(const QString &word, ActionHandler handler) { table().insert(word, std::move(handler)); }

QWidget *findWidget(const QString &path) { return findControl(path); }

void setActionContext(const ActionContext &context) { g_context = context; }

// Runs a line at once, or queues it when it begins with "at". An empty result means it was
// accepted, which includes blank lines and comments that start with "#".
QString addActionLine(const QString &raw)
{
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return QString();
    QString word = line.section(QLatin1Char(' '), 0, 0);
    QString rest = line.section(QLatin1Char(' '), 1);
    if (word == QLatin1String("at")) {
        bool ok = false;
        // "at 1500 click Main.cmdGo" gives the time 1500, the word "click" and the rest
        // "Main.cmdGo".
        const qint64 at = rest.section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
        const QString action = rest.section(QLatin1Char(' '), 1);
        if (!ok || action.isEmpty())
            return QStringLiteral("bad line: ") + line;
        const QString w = action.section(QLatin1Char(' '), 0, 0);
        // A mistyped word is thus reported when the line is read and not in the middle of the run.
        // Faults in the arguments still show only when the action's time comes.
        if (!table().contains(w))
            return QStringLiteral("unknown action: ") + w;
        scheduled().insert({at, {w, action.section(QLatin1Char(' '), 1)}});
        return QString();
    }
    return runAction(word, rest);
}

// Runs, earliest first, what is due at or before `nowMs`. The queue is looked at afresh in every
// round, so an action queued by another one runs in the same call if its time has come.
void runDueActions(qint64 nowMs)
{
    // Taken off the list before it runs: an action may pump events (and so come back here).
    while (!scheduled().empty() && scheduled().begin()->first <= nowMs) {
        // A copy, because erasing the entry destroys the original before the handler gets its
        // text.
        const Scheduled s = scheduled().begin()->second;
        scheduled().erase(scheduled().begin());
        const QString error = runAction(s.word, s.rest);
        // A delayed action has no caller waiting for its result, so its error goes into the
        // output, and the actions after it still run.
        if (!error.isEmpty())
            emitLine(QStringLiteral("action-error ") + error);
    }
}

} // namespace runner
