// The media module (platform/runtime/modules.h): the back end on Qt Multimedia, the only
// code of the program that uses it.
#include "platform/media/mediabackend.h"

#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QThread>
#include <QTimer>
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

// A pipeline can stand still while it says it plays (seen on a busy machine without a
// sound device: no error, no end, the position fixed for good). The clip's position is
// looked at each second on the real clock; one that has not moved for this long has
// stalled. A clip that stands at its last half second has played out.
constexpr int kWatchStepMs = 1000;
constexpr int kStandStillMs = 10000;
constexpr qint64 kEndSlackMs = 500;

// Tests hold the pipeline quietly once a clip passes this position, as a stalled one
// stands: "<ms>" once a clip (started once more, it plays on), "<ms>,always" each time.
struct TestStall {
    qint64 at = -1;
    bool always = false;
};
TestStall testStall()
{
    const QStringList parts = qEnvironmentVariable("KRONAV_TEST_MEDIA_STANDS_AT").split(QLatin1Char(','));
    bool ok = false;
    const qint64 at = parts.value(0).toLongLong(&ok);
    return ok ? TestStall{at, parts.value(1) == QLatin1String("always")} : TestStall{};
}

// A RIFF clip (AVI, WAV) whose header list is cut off by the file's end cannot play a
// single frame, yet the framework waits for the rest of it until the load time-out runs
// out: a copy broken off or a header that lies about its size. Told at once instead.
bool riffHeaderCut(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(24);
    const auto le32 = [&head](int at) {
        return quint32(quint8(head[at])) | quint32(quint8(head[at + 1])) << 8 | quint32(quint8(head[at + 2])) << 16
               | quint32(quint8(head[at + 3])) << 24;
    };
    if (head.size() < 20 || !head.startsWith("RIFF"))
        return false;
    // The first chunk after "RIFF <size> <form>": its header and body must be in the file.
    return 12 + 8 + qint64(le32(16)) > file.size();
}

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
    explicit QtBackend(bool video) : m_video(video)
    {
        chooseGStreamer();
        makePlayer();
        m_watch.setInterval(kWatchStepMs);
        connect(&m_watch, &QTimer::timeout, this, [this] { watchPosition(); });
    }

    bool load(const QString &path, QString *error) override
    {
        ++m_commands;
        m_testStall = testStall();
        m_testStallDone = false;
        return loadFile(path, error);
    }

    // Loads the clip again into a new player and plays it on from where it broke off.
    // The broken pipeline goes with its own player, so none of its late messages can
    // fail the new load or end the clip that plays on. A command given meanwhile (the
    // clip closed, held or another opened) has the last word.
    void restart(const QString &why)
    {
        if (!m_running || m_path.isEmpty())
            return;
        const qint64 at = m_player->position();
        const QString path = m_path;
        trace(TraceTopic::Media, why + QStringLiteral(", started once more"));
        dropPlayer();
        makePlayer();
        const quint64 commands = m_commands;
        QString error;
        const bool loaded = loadFile(path, &error);
        if (commands != m_commands)
            return;
        if (!loaded) {
            trace(TraceTopic::Media, QStringLiteral("the clip started once more did not load: ") + error);
            emit brokeOff(error);
            return;
        }
        m_restarted = true;
        m_running = true;
        if (at > 0)
            m_player->setPosition(at);
        m_player->play();
        watchFromNow();
    }

    void unload() override
    {
        ++m_commands;
        clear();
    }

    bool run() override
    {
        m_running = true;
        m_player->play();
        watchFromNow();
        return true;
    }

    void hold() override
    {
        ++m_commands;
        m_running = false;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
    }

    void seek(qint64 ms) override
    {
        m_player->setPosition(ms);
        m_watchedSince.start();
    }
    qint64 position() const override { return m_player->source().isEmpty() ? 0 : m_player->position(); }
    qint64 length() const override { return m_length; }
    QSize pictureSize() const override { return m_size; }
    void setVolume(double linear) override
    {
        m_volume = linear;
        m_audio->setVolume(static_cast<float>(linear));
    }
    void setMuted(bool muted) override
    {
        m_muted = muted;
        m_audio->setMuted(muted);
    }
    QImage picture() const override { return m_picture; }

private:
    // A player of its own with its sound output and picture sink; the volume and muting
    // set so far go over to it.
    void makePlayer()
    {
        m_player = new QMediaPlayer(this);
        // Without an audio output GStreamer refuses files that carry sound. The output
        // and the sink go with their player, after it has let go of them.
        m_audio = new QAudioOutput(m_player);
        m_audio->setVolume(m_volume);
        m_audio->setMuted(m_muted);
        m_player->setAudioOutput(m_audio);
        if (m_video) {
            m_sink = new QVideoSink(m_player);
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
                    this, [this] { restart(QStringLiteral("playing broke off: ") + m_error); }, Qt::QueuedConnection);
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

    // Starts looking at the position of the clip that runs from now on.
    void watchFromNow()
    {
        m_watchedAt = m_player->position();
        m_watchedSince.start();
        m_watch.start();
    }

    // A clip whose position has stood still too long while it runs is ended as the
    // pipeline cannot: at its end it has played out; else it is started once more (a new
    // pipeline), and breaks off when it stands still again.
    void watchPosition()
    {
        if (!m_running) {
            m_watch.stop();
            return;
        }
        const qint64 at = m_player->position();
        if (m_testStall.at >= 0 && at >= m_testStall.at && !m_testStallDone) {
            m_testStallDone = !m_testStall.always;
            m_player->pause();
        }
        if (at != m_watchedAt) {
            m_watchedAt = at;
            m_watchedSince.start();
            return;
        }
        if (m_watchedSince.elapsed() < kStandStillMs)
            return;
        const QString why = QStringLiteral("the clip stood still at %1 of %2 ms").arg(at).arg(m_length);
        if (m_length > 0 && at >= m_length - kEndSlackMs) {
            trace(TraceTopic::Media, why + QStringLiteral(", taken as its end"));
            m_running = false;
            m_player->pause();
            emit reachedEnd();
        } else if (!m_restarted) {
            m_restarted = true;
            restart(why);
        } else {
            trace(TraceTopic::Media, why + QStringLiteral(" once more"));
            m_running = false;
            m_player->pause();
            emit brokeOff(why);
        }
    }

    // Stops the player and forgets the clip.
    void clear()
    {
        m_running = false;
        m_player->stop();
        m_player->setSource(QUrl());
        m_picture = QImage();
        m_size = QSize();
        m_length = 0;
    }

    // Loads the file and waits until its length (and picture size) are known; stops
    // waiting, false, when a command comes meanwhile and has loaded or closed another.
    bool loadFile(const QString &path, QString *error)
    {
        const quint64 commands = m_commands;
        const auto superseded = [this, commands] { return commands != m_commands; };
        clear();
        m_restarted = false;
        m_path = path;
        if (!QFileInfo(path).isFile()) {
            *error = QStringLiteral("File not found: ") + path;
            return false;
        }
        if (riffHeaderCut(path)) {
            *error = QStringLiteral("Cannot open the media file %1: its header is cut off").arg(path);
            return false;
        }
        m_error.clear();
        m_player->setSource(QUrl::fromLocalFile(path));
        const bool settled = waitReal(
            [this, &superseded] {
                const auto s = m_player->mediaStatus();
                return superseded() || !m_error.isEmpty() || s == QMediaPlayer::LoadedMedia
                       || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::InvalidMedia;
            },
            kLoadTimeoutMs);
        if (superseded()) {
            *error = QStringLiteral("Another media command came first");
            return false;
        }
        if (!settled || !m_error.isEmpty() || m_player->mediaStatus() == QMediaPlayer::InvalidMedia) {
            *error = QStringLiteral("Cannot open the media file %1: %2")
                         .arg(path, m_error.isEmpty() ? QStringLiteral("time-out") : m_error);
            clear();
            return false;
        }
        m_length = m_player->duration();
        if (m_sink && m_player->hasVideo()) {
            // The picture size is known once the first frame is decoded: preroll paused.
            m_player->pause();
            waitReal([this, &superseded] { return superseded() || !m_picture.isNull() || !m_error.isEmpty(); },
                     kFirstPictureTimeoutMs);
            if (superseded()) {
                *error = QStringLiteral("Another media command came first");
                return false;
            }
            if (!m_error.isEmpty()) { // e.g. no decoder for its pictures
                *error = QStringLiteral("Cannot open the media file %1: %2").arg(path, m_error);
                clear();
                return false;
            }
            m_size = m_picture.size();
        }
        return true;
    }

    // Cuts the player off from this back end and lets it go once its own signals are out.
    void dropPlayer()
    {
        for (QObject *o :
             {static_cast<QObject *>(m_player), static_cast<QObject *>(m_audio), static_cast<QObject *>(m_sink)})
            if (o)
                o->disconnect(this);
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
        m_audio = nullptr;
        m_sink = nullptr;
    }

    bool m_video = false;
    double m_volume = 1.0;
    bool m_muted = false;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoSink *m_sink = nullptr;
    QImage m_picture;
    QSize m_size;
    QString m_error;
    qint64 m_length = 0;
    bool m_running = false;
    bool m_restarted = false; // this clip was started again after an error
    quint64 m_commands = 0;   // commands given from outside, counted
    QString m_path;
    QTimer m_watch; // the position of a running clip, each second
    qint64 m_watchedAt = 0;
    QElapsedTimer m_watchedSince;
    TestStall m_testStall;
    bool m_testStallDone = false;
};

} // namespace

} // namespace plat

extern "C" Q_DECL_EXPORT plat::MediaBackend *kronavMakeMediaBackend(bool video) { return new plat::QtBackend(video); }
