#pragma once
// What a media player needs from whatever plays the file: Qt Multimedia in the product,
// a fake on the virtual clock in tests. The players (FxSnd, FxVid) keep the command
// logic; a back end only loads, runs, holds and seeks.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>

namespace plat {

class MediaBackend : public QObject {
    Q_OBJECT
public:
    ~MediaBackend() override = default;
    // Loads the file and waits until its length (and picture size) are known.
    // False, with the reason in *error, when it cannot be loaded.
    virtual bool load(const QString &path, QString *error) = 0;
    virtual void unload() = 0;
    // Starts running from the current position; false when the media will not start.
    virtual bool run() = 0;
    // Stops running and keeps the position.
    virtual void hold() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 length() const = 0;
    virtual QSize pictureSize() const = 0;     // empty for sound
    virtual void setVolume(double linear) = 0; // 0..1
    virtual void setMuted(bool muted) = 0;
    // The picture last shown; null for sound or before the first frame.
    virtual QImage picture() const { return {}; }

signals:
    void reachedEnd();                 // ran to the end of the media
    void brokeOff(const QString &why); // stopped running through an error
    void pictureChanged();
};

// The back end for the next load: the fake when a FakeMedia registry is installed,
// else Qt Multimedia from the media module (platform/runtime/modules.h). `video` asks for
// pictures. Without the module every load fails and says why.
std::unique_ptr<MediaBackend> makeMediaBackend(bool video);
bool fakeMediaInstalled();

} // namespace plat

// The media module's entry: a new Qt Multimedia back end.
extern "C" plat::MediaBackend *kronavMakeMediaBackend(bool video);
