// Every GUI test of this folder runs on a 1024 x 768 offscreen screen.
#include "platform/forms/screen.h"

// Sets the screen size for the tests, and gives them a gradient picture to draw and a way to write
// results to disk.
KRON_FIXED_TEST_SCREEN(1024, 768);

#include "tests/platform/fx/fx_helpers.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>

bool fxtest::saveScreenshot(const QImage &image, const QString &name)
{
    // A folder that cannot be made shows up only as a false result from the save.
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return image.save(dir + "/" + name);
}

QImage fxtest::skyPicture(int width, int height)
{
    // Starts with undefined pixels; the gradient fill covers them all.
    QImage sky(width, height, QImage::Format_RGB32);
    QPainter p(&sky);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(40, 90, 200));
    g.setColorAt(1, QColor(230, 200, 120));
    p.fillRect(sky.rect(), g);
    return sky;
}
