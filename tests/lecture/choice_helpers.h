#pragma once
// A lecture screen for choice-item tests: the demo course's mark pictures, a pupil with
// a user folder, and the real text panel, so clicks and marks are checked on real labels.

#include "lecture/choice.h"
#include "lecture/idle.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "script/progress_digits.h"

#include "services/journal_services.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"
#include "stage/text_panel.h"
#include "tests/script/script_helpers.h"

#include <QDir>

namespace scripttest {

class PanelStage : public RecordingStage {
public:
    void ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t effect, int16_t speed) override
    {
        RecordingStage::ShowTextPanel(text, x, y, effect, speed);
        stage::ShowTextPanel(text, x, y, effect, speed);
    }
};

class ChoiceTest : public ScriptTest {
protected:
    ChoiceTest()
    {
        shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        env.folder(QStringLiteral("work/USERS"));
        journal::setCurrentUser(QStringLiteral("pupil"));
        stage::setServices(&panel);
        lecture::FR_Photo().Show();
        lecture::ClearTextLabels();
        for (int i = 1; i <= 48; ++i) {
            lecture::FR_Photo().TLine(i).setCaption(QString());
            lecture::FR_Photo().TLine(i).setFontBold(false);
        }
        calls().clear();
    }

    // Runs the current level's script from where it stands to its end.
    void runScript()
    {
        const int16_t h = script::engine().level().ScriptHandle;
        QString line;
        for (;;) {
            script::ReadScriptLine(line);
            if (script::ReaderAtEnd(h))
                break;
            script::ExecCommand(line);
        }
    }

    QString pupilValue(const QString &key)
    {
        QString v;
        shell::ReadUserIni(QStringLiteral("pupil"), key, v, QStringLiteral("<none>"));
        return v;
    }

    QStringList protocol() const
    {
        QStringList lines;
        for (const QString &c : calls())
            if (c.startsWith(QLatin1String("WriteProtocol(")))
                lines << c.mid(14, c.size() - 15);
        return lines;
    }

    PanelStage panel;
};

} // namespace scripttest
