#pragma once
// A works double that records what the text and album loaders hand the lecture viewer,
// one line a call ("text <caption>", "album <caption>", "show", "front"), and keeps the
// text handed last; no window opens.

#include "services/works_services.h"
#include "tests/tools/stand_ins.h"

#include <QStringList>

namespace reftest {

struct ViewerLog : PlaceholderWorks {
    QStringList calls;
    QString text; // the text the viewer would lay out
    void SetViewerContent(const QString &caption, works::ViewerContent content, const QString &handed) override
    {
        text = handed;
        calls << (content == works::ViewerContent::Album ? QStringLiteral("album ") : QStringLiteral("text "))
                     + caption;
    }
    void ShowViewer() override { calls << QStringLiteral("show"); }
    void BringViewerToFront() override { calls << QStringLiteral("front"); }
};

} // namespace reftest
