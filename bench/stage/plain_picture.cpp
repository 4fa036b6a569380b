// The anchor of bench/pictures.sh: the same pictures in the same order, each decoded from
// its file, scaled as the stage scales it (the scale factor of the screen, smoothly) and
// drawn at the command's place on an image of the screen's size, with nothing else. Its
// CPU time against the same program with no pictures is what a picture command cannot
// cost less than.
//   plain_picture_bench <width> <height> <commands> <picture file>...
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: plain_picture_bench width height commands picture...\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]), n = std::atoi(argv[3]);
    const int pictures = argc - 4;
    // The scale factor as the start-up chooses it: whole times 640 x 480, at most 3.
    const int scale = std::clamp(std::min(w / 640, h / 480), 1, 3);
    QImage screen(w, h, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    for (int i = 1; i <= n; ++i) {
        QFile f(QString::fromLocal8Bit(argv[4 + i % pictures]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QImage pic = QImage::fromData(f.readAll());
        const QImage shown = pic.scaled(pic.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&screen);
        p.drawImage((i * 37) % 300 * scale, (i * 53) % 200 * scale, shown);
    }
    std::printf("%d pictures drawn, the corner 0x%08x\n", n, screen.pixel(0, 0));
    return 0;
}
