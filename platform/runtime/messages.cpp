#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace plat {

const QString kDefaultMessageTitle = QStringLiteral("Кронавия");

std::vector<int> resultsOf(int style)
{
    switch (style & 7) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

int defaultResultOf(int style)
{
    const std::vector<int> results = resultsOf(style);
    const size_t index = static_cast<size_t>((style >> 8) & 3);
    return results[index < results.size() ? index : 0];
}

namespace {

QString buttonText(int result)
{
    switch (result) {
    case vbOK:
        return QStringLiteral("OK");
    case vbCancel:
        return QStringLiteral("Отмена");
    case vbAbort:
        return QStringLiteral("Прервать");
    case vbRetry:
        return QStringLiteral("Повтор");
    case vbIgnore:
        return QStringLiteral("Пропустить");
    case vbYes:
        return QStringLiteral("Да");
    default:
        return QStringLiteral("Нет");
    }
}

// Converts "Name|*.a;*.b|Name2|*.c" into Qt's "Name (*.a *.b);;Name2 (*.c)".
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}

// While it lives, a box that a dialog opens over itself gives the keyboard back to the
// dialog's control that had it when the box closes.
class KeyboardBackAfterBoxes : public QObject {
public:
    explicit KeyboardBackAfterBoxes(QDialog &dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }
    ~KeyboardBackAfterBoxes() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow() || w == &m_dialog || w->parentWidget() == nullptr
            || w->parentWidget()->window() != &m_dialog)
            return false;
        if (event->type() == QEvent::Show) {
            m_focused = QApplication::focusWidget();
        } else if (event->type() == QEvent::Hide) {
            QPointer<QWidget> focused = m_focused;
            QDialog *dialog = &m_dialog;
            QTimer::singleShot(0, dialog, [dialog, focused] {
                if (!dialog->isVisible())
                    return;
                dialog->activateWindow();
                if (focused && focused->window() == dialog)
                    focused->setFocus(Qt::ActiveWindowFocusReason);
            });
        }
        return false;
    }

private:
    QDialog &m_dialog;
    QPointer<QWidget> m_focused;
};

class DialogSink : public MessageSink {
public:
    int message(const MessageRequest &request) override
    {
        const QPointer<QWidget> owner = QApplication::activeWindow();
        const QPointer<QWidget> focused = QApplication::focusWidget();
        QMessageBox box(owner);
        box.setText(request.text);
        box.setWindowTitle(request.title);
        switch (request.icon()) {
        case vbCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case vbQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case vbInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        const std::vector<int> results = resultsOf(request.style);
        std::vector<QPushButton *> buttons;
        for (int r : results) {
            auto role =
                (r == vbCancel || r == vbNo || r == vbAbort) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
            buttons.push_back(box.addButton(buttonText(r), role));
            // Esc is Cancel where the box offers it: beside "Нет", Qt would find no escape
            // button of its own, and Esc would do nothing.
            if (r == vbCancel)
                box.setEscapeButton(buttons.back());
        }
        const size_t def = static_cast<size_t>(request.defaultButton());
        box.setDefaultButton(buttons[def < buttons.size() ? def : 0]);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        // The window the box stood over takes the keyboard back, to the control that had
        // it. Without a window manager the X server would leave the keys with whatever lies
        // under the pointer (the journal behind a password box).
        if (owner && owner->isVisible()) {
            owner->activateWindow();
            if (focused && focused->window() == owner)
                focused->setFocus(Qt::ActiveWindowFocusReason);
        }
        for (size_t i = 0; i < buttons.size(); ++i)
            if (box.clickedButton() == buttons[i])
                return results[i];
        // Closed without a button: Cancel where there is one, else the only button.
        for (int r : results)
            if (r == vbCancel)
                return r;
        return results.front();
    }

    QString fileDialog(const FileDialogRequest &request) override
    {
        const QString start = request.fileName.isEmpty() ? request.folder : request.folder + u'/' + request.fileName;
        QFileDialog dialog(nullptr, request.title, start, qtFilter(request.filter));
        showRussianDates(dialog);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The dialog's own boxes (a file not found, a file to replace) give the keyboard
        // back to the box the name is typed in; without a window manager the X server would
        // leave it with whatever lies under the pointer.
        KeyboardBackAfterBoxes back(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QStringList chosen = dialog.selectedFiles();
        return chosen.isEmpty() ? QString() : chosen.front();
    }

    QString inputBox(const QString &prompt, const QString &title, const QString &initial) override
    {
        bool ok = false;
        QString text = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, initial, &ok);
        return ok ? text : QString();
    }
};

MessageSink *g_sink = nullptr;

} // namespace

MessageSink &messageSink()
{
    static DialogSink dialogs;
    return g_sink ? *g_sink : dialogs;
}

void setMessageSink(MessageSink *sink) { g_sink = sink; }

namespace {

// A message names what a file or a user gave it (a term, a line, a path): a line of its
// text longer than this is cut and ends with "…", so that a box never outgrows the screen.
constexpr qsizetype kMessageLineLimit = 300;

// A line ends at a CR as well as at an LF: the program's own texts break their lines with
// CR (a list of folders, one a line, is not one long line to cut).
QString cutLongLines(const QString &text)
{
    if (text.size() <= kMessageLineLimit)
        return text;
    QString cut;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (line.size() > kMessageLineLimit)
            cut.append(line.left(kMessageLineLimit - 1)).append(u'…');
        else
            cut.append(line);
        if (end < text.size())
            cut.append(text[end]);
        start = end + 1;
    }
    return cut;
}

} // namespace

int MsgBox(const QString &text, int style, const QString &title)
{
    MessageRequest request{cutLongLines(text), style, title.isEmpty() ? kDefaultMessageTitle : title};
    return messageSink().message(request);
}

QString FileDialog(const FileDialogRequest &request) { return messageSink().fileDialog(request); }

QString InputBox(const QString &prompt, const QString &title, const QString &initial)
{
    return messageSink().inputBox(prompt, title.isEmpty() ? kDefaultMessageTitle : title, initial);
}

// ---- ScriptedAnswers ----

QString ScriptedAnswers::Record::line() const
{
    return request.title + u'|' + QString::number(request.style) + u'|' + request.text + u'|' + QString::number(answer);
}

int ScriptedAnswers::message(const MessageRequest &request)
{
    if (onMessage)
        onMessage(request);
    int result = defaultResultOf(request.style);
    if (!m_answers.empty()) {
        result = m_answers.front();
        m_answers.pop_front();
    }
    m_records.push_back({request, result});
    return result;
}

QString ScriptedAnswers::fileDialog(const FileDialogRequest &request)
{
    QString path;
    if (!m_files.empty()) {
        path = m_files.front();
        m_files.pop_front();
    }
    m_records.push_back(
        {{QStringLiteral("<file> ") + request.title, 0, request.title}, path.isEmpty() ? vbCancel : vbOK});
    return path;
}

QString ScriptedAnswers::inputBox(const QString &prompt, const QString &title, const QString &initial)
{
    QString text;
    if (!m_inputs.empty()) {
        text = m_inputs.front();
        m_inputs.pop_front();
    }
    m_records.push_back({{QStringLiteral("<input> ") + prompt, 0, title}, text.isNull() ? vbCancel : vbOK});
    return text;
}

namespace {

class LoggingAnswers : public ScriptedAnswers {
public:
    explicit LoggingAnswers(QString logFile) : m_log(std::move(logFile)) {}
    int message(const MessageRequest &request) override
    {
        if (!m_pending.empty()) {
            answer(m_pending.front());
            m_pending.pop_front();
        } else {
            const std::vector<int> results = resultsOf(request.style);
            if (std::find(results.begin(), results.end(), vbCancel) != results.end())
                answer(vbCancel);
        }
        const int result = ScriptedAnswers::message(request);
        QFile f(m_log);
        if (f.open(QIODevice::Append)) {
            QString line = records().back().line();
            line.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\n"));
            f.write((line.replace(u'\n', QStringLiteral("\\n")) + u'\n').toUtf8());
        }
        return result;
    }
    std::deque<int> m_pending;

private:
    QString m_log;
};

} // namespace

void installMessageSinkFromEnvironment()
{
    const QString log = qEnvironmentVariable("KRONAV_TEST_MESSAGES");
    if (log.isEmpty())
        return;
    static LoggingAnswers sink(log);
    for (const QString &a : qEnvironmentVariable("KRONAV_TEST_ANSWERS").split(u',', Qt::SkipEmptyParts))
        sink.m_pending.push_back(a.trimmed().toInt());
    setMessageSink(&sink);
}

QStringList ScriptedAnswers::texts() const
{
    QStringList out;
    for (const Record &r : m_records)
        out << r.request.text;
    return out;
}

} // namespace plat
