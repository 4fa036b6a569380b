// The start-up bench's anchor: a bare Qt program that shows one black full-screen window,
// as kronav32's host window is, and reports its first frame as kronav32 does.
#include "kronav32/first_frame.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {
class Window : public QWidget {
public:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::black); }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstFrameReport::install();
    Window w;
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w.setAttribute(Qt::WA_OpaquePaintEvent);
    w.showFullScreen();
    return app.exec();
}
