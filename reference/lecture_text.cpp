#include "reference/lecture_text.h"

#include "shell/text_printing.h"

#include "platform/files/handles.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "services/works_services.h"

#include <functional>

namespace reference {

namespace {

constexpr int kLastSection = 9;

QString lectureTextFile(int n) { return QStringLiteral("\\ini\\R") + QString::number(n) + QStringLiteral(".TXT"); }

int16_t openLectureText(int n, int32_t start)
{
    const int16_t handle = shell::OpenTextFile(shell::FindFile(lectureTextFile(n)), plat::OpenRead);
    if (handle >= 0)
        script::RewindReader(handle, start);
    return handle;
}

// Reads on until a line matches; the line is left in `line`. False at the end.
bool findHeading(int16_t handle, QString &line, const std::function<bool(const QString &)> &matches)
{
    while (!script::ReaderAtEnd(handle)) {
        plat::DoEvents();
        script::ReadFilteredLine(handle, line);
        if (!script::ReaderAtEnd(handle) && matches(line))
            return true;
    }
    return false;
}

QString hashAsSection(QString line)
{
    if (line.startsWith(u'#'))
        line[0] = u'§';
    return line;
}

// The text after a heading: every line up to the end of the file, a "§" line or a line
// that begins with `stop` (the first character of the heading looked for), each with a
// CR before it.
QString headingText(int16_t handle, const QString &stop)
{
    QString text;
    const QString cr = shell::state().LineEndCR;
    for (;;) {
        QString line;
        script::ReadFilteredLine(handle, line);
        if (script::ReaderAtEnd(handle) || line.startsWith(u'§') || (!stop.isEmpty() && line.startsWith(stop.at(0))))
            return text;
        text += cr + hashAsSection(line);
    }
}

void reportNotFound(const QString &prefix)
{
    plat::MsgBox(QStringLiteral("Ошибка в оглавлении ") + prefix + QStringLiteral(" не найден"), plat::vbCritical);
}

} // namespace

void LoadParagraphText(const QString &prefix, int16_t section, int32_t start)
{
    const auto matches = [&](const QString &line) { return line.startsWith(prefix); };
    for (int n = 1;; ++n) {
        if (section > 0)
            n = section;
        const int16_t handle = openLectureText(n, start);
        // A file missing on the way (an edition with fewer sections) ends the search as
        // not found: the viewer never shows an earlier text under a stale caption.
        if (handle < 0) {
            reportNotFound(prefix);
            return;
        }
        QString heading;
        if (findHeading(handle, heading, matches)) {
            const QString text = headingText(handle, prefix) + shell::state().LineEndCR;
            plat::closeFile(handle);
            works::services().SetViewerContent(heading + QStringLiteral(" (текст лекции)"),
                                               works::ViewerContent::LectureText, text);
            works::services().ShowViewer();
            works::setViewerOpen(true);
            works::services().BringViewerToFront();
            return;
        }
        plat::closeFile(handle);
        if (section != 0 || start != 0 || n >= kLastSection) {
            reportNotFound(prefix);
            return;
        }
    }
}

void TrimParagraphRange(QString &text)
{
    const qsizetype dash = text.indexOf(u'-');
    const qsizetype dot = text.indexOf(u'.');
    // 1-based, the dash stands below position 10.
    if (dash >= 0 && dash < dot && dash + 1 < 10)
        text.remove(dash, dot - dash);
}

void PrintParagraphText(const QString &title, const QString &text)
{
    QString body = text;
    if (body.isEmpty()) {
        const auto matches = [&](const QString &line) {
            QString probe = line;
            if (probe.startsWith(u'#'))
                TrimParagraphRange(probe);
            return probe.startsWith(title);
        };
        for (int n = 1; n <= kLastSection && body.isEmpty(); ++n) {
            const int16_t handle = openLectureText(n, 0);
            if (handle < 0)
                break;
            QString heading;
            if (findHeading(handle, heading, matches))
                body = hashAsSection(heading) + headingText(handle, title);
            plat::closeFile(handle);
        }
        // Not in any file there is: nothing to print, and the user learns why.
        if (body.isEmpty()) {
            reportNotFound(title);
            return;
        }
    }
    shell::PrintRunningText(body + shell::state().LineEndCR, title, QStringLiteral("Текст"));
}

} // namespace reference
