// The media module (platform/runtime/modules.h): the back end on Qt Multimedia, the only
// code of the program that uses it.
#include "platform/media/mediabackend.h"

#include "platform/runtime/runtime.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <functional>

namespace plat {

namespace {

// Loading a file is real work of the media framework: its time-outs run on the real
// clock even when a test has put the program's runtime on a virtual one.
constexpr int kLoadTimeoutMs = 15000;
constexpr int kFirstPictureTimeoutMs = 5000;

bool waitReal(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        runtime().doEvents();
        if (done())
            return true;
        if (t.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(2);
    }
}

// The FFmpeg back end of this Qt version crashes when the machine has no audio device;
// GStreamer plays on with a silent sink. The choice is read when the first player is made.
void chooseGStreamer()
{
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        return true;
    }();
    (void)done;
}

// Also at load time of this module, so that nothing touching Qt Multimedia earlier (a
// device list) fixes the choice first.
const bool g_gstreamerChosen = (chooseGStreamer(), true);

class QtBackend : public MediaBackend {
public:
    explicit QtBackend(bool video)
    {
        chooseGStreamer();
        m_player = new QMediaPlayer(this);
        // Without an audio output GStreamer refuses files that carry sound.
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
        if (video) {
            m_sink = new QVideoSink(this);
            m_player->setVideoSink(m_sink);
            connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
                if (!f.isValid())
                    return;
                m_picture = f.toImage();
                emit pictureChanged();
            });
        }
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
            m_error = text.isEmpty() ? QStringLiteral("Media error") : text;
            if (!m_running)
                return;
            if (!m_restarted) {
                // Without a sound server GStreamer's automatic audio sink fails the
                // first pipeline it joins as it goes to playing ("Internal data
                // stream error"), and works from then on: the clip starts once more.
                m_restarted = true;
                QMetaObject::invokeMethod(
                    this, [this] { restart(); }, Qt::QueuedConnection);
                return;
            }
            m_running = false;
            emit brokeOff(m_error);
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia && m_running) {
                m_running = false;
                emit reachedEnd();
            }
        });
    }

    bool load(const QString &path, QString *error) override
    {
        unload();
        m_restarted = false;
        m_path = path;
        if (!QFileInfo(path).isFile()) {
            *error = QStringLiteral("File not found: ") + path;
            return false;
        }
        m_error.clear();
        m_player->setSource(QUrl::fromLocalFile(path));
        const bool settled = waitReal(
            [this] {
                const auto s = m_player->mediaStatus();
                return !m_error.isEmpty() || s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia
                       || s == QMediaPlayer::InvalidMedia;
            },
            kLoadTimeoutMs);
        if (!settled || !m_error.isEmpty() || m_player->mediaStatus() == QMediaPlayer::InvalidMedia) {
            *error = QStringLiteral("Cannot open the media file %1: %2")
                         .arg(path, m_error.isEmpty() ? QStringLiteral("time-out") : m_error);
            unload();
            return false;
        }
        m_length = m_player->duration();
        if (m_sink && m_player->hasVideo()) {
            // The picture size is known once the first frame is decoded: preroll paused.
            m_player->pause();
            waitReal([this] { return !m_picture.isNull() || !m_error.isEmpty(); }, kFirstPictureTimeoutMs);
            if (!m_error.isEmpty()) { // e.g. no decoder for its pictures
                *error = QStringLiteral("Cannot open the media file %1: %2").arg(path, m_error);
                unload();
                return false;
            }
            m_size = m_picture.size();
        }
        return true;
    }

    // Loads the clip again and plays it on from where it broke off.
    void restart()
    {
        if (!m_running || m_path.isEmpty())
            return;
        const qint64 at = m_player->position();
        const QString path = m_path;
        // The broken pipeline's late messages pass first, so that they do not fail the load.
        m_player->stop();
        m_player->setSource(QUrl());
        QElapsedTimer settle;
        settle.start();
        waitReal([&settle] { return settle.elapsed() >= 200; }, 1000);
        if (!m_running)
            return; // closed or held meanwhile
        QString error;
        if (!load(path, &error) && !load(path, &error)) {
            emit brokeOff(error);
            return;
        }
        m_restarted = true;
        m_running = true;
        if (at > 0)
            m_player->setPosition(at);
        m_player->play();
    }

    void unload() override
    {
        m_running = false;
        m_player->stop();
        m_player->setSource(QUrl());
        m_picture = QImage();
        m_size = QSize();
        m_length = 0;
    }

    bool run() override
    {
        m_running = true;
        m_player->play();
        return true;
    }

    void hold() override
    {
        m_running = false;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
    }

    void seek(qint64 ms) override { m_player->setPosition(ms); }
    qint64 position() const override { return m_player->source().isEmpty() ? 0 : m_player->position(); }
    qint64 length() const override { return m_length; }
    QSize pictureSize() const override { return m_size; }
    void setVolume(double linear) override { m_audio->setVolume(static_cast<float>(linear)); }
    void setMuted(bool muted) override { m_audio->setMuted(muted); }
    QImage picture() const override { return m_picture; }

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoSink *m_sink = nullptr;
    QImage m_picture;
    QSize m_size;
    QString m_error;
    qint64 m_length = 0;
    bool m_running = false;
    bool m_restarted = false; // this clip was started again after an error
    QString m_path;
};

} // namespace

} // namespace plat

extern "C" Q_DECL_EXPORT plat::MediaBackend *kronavMakeMediaBackend(bool video) { return new plat::QtBackend(video); }
