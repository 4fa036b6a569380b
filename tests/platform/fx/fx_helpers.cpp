// Every GUI test of this folder runs on a 1024 x 768 offscreen screen.
#include "platform/forms/screen.h"

KRON_FIXED_TEST_SCREEN(1024, 768);

#include "tests/platform/fx/fx_helpers.h"

#include <QDir>

bool fxtest::saveScreenshot(const QImage &image, const QString &name)
{
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return image.save(dir + "/" + name);
}
