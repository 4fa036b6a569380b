// The start-up bench's anchor: a bare Qt program that shows one black full-screen window,
// as kronav32's host window is, and reports its first frame as kronav32 does. With the
// argument "text" it also draws one line of text, as kronav32's first frame draws a caption:
// the font database's first load (fontconfig reading its configuration) then falls on both.
#include "kronav32/first_frame.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {
class Window : public QWidget {
public:
    bool text = false;
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (text) {
            p.setPen(Qt::white);
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Класс"));
        }
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstFrameReport::install();
    Window w;
    w.text = argc > 1 && QByteArray(argv[1]) == "text";
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w.setAttribute(Qt::WA_OpaquePaintEvent);
    w.showFullScreen();
    return app.exec();
}
