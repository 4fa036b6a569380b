// The start-up bench's anchor: a bare Qt program that shows one black full-screen window,
// as kronav32's host window is, and reports its first frame as kronav32 does. With the
// argument "text" it also draws one line of text: the font database's first load
// (fontconfig reading its configuration), which kronav32 makes after its first frame, then
// falls before this window's.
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
