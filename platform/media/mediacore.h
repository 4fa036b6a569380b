#pragma once
// The media command set shared by the sound and the video player: the numbered
// commands, the mode text, and the state machine that runs them over a back end.

#include "platform/media/mediabackend.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>

namespace plat {

// The media command numbers of the FX players.
enum class MediaCmd : int {
    Close = 1,
    Cue = 2,
    Open = 3,
    OpenAndCue = 4,
    OpenAndPlay = 5,
    Pause = 6,
    Play = 7,
    PlayFromStart = 8,
    ResetMixer = 9,
    Resume = 10,
    Stop = 11,
    SeekToEnd = 12,
    SeekToStart = 13,
    SeekTo = 14,
    PlayFromTo = 15,
    PlayFrom = 16,
    PlayTo = 17,
};

// Mode texts of a player. A player counts as playing while its mode is "playing" or,
// as localised players report it, "воспроизводит".
extern const QString kModePlaying;  // "playing"
extern const QString kModeStopped;  // "stopped"
extern const QString kModePaused;   // "paused"
extern const QString kModeNotReady; // "not ready" (no file open)
bool isPlayingMode(const QString &mode);

class MediaCore : public QObject {
    Q_OBJECT
public:
    explicit MediaCore(bool video, QObject *parent = nullptr);
    ~MediaCore() override;

    // Runs a media command on `file`; startMs is the position for PlayFrom, seekMs the
    // one for SeekTo. False when it failed; lastError() then says why.
    bool run(int command, const QString &file, qint64 startMs, qint64 seekMs);
    int lastCommand() const { return m_lastCommand; }
    QString lastError() const { return m_error; }

    QString mode() const;
    bool playing() const { return m_state == State::Playing; }
    bool isOpen() const { return m_state != State::NotReady; }
    qint64 position() const;
    qint64 length() const;
    QSize pictureSize() const;
    QImage picture() const;

    void setVolume(double linear);
    void setMuted(bool muted);
    void setLoop(bool loop) { m_loop = loop; }

signals:
    // Playing has stopped: by itself (end of the media, an error, or it never got going)
    // or by a command.
    void playingEnded(bool byItself);
    void opened();
    void pictureChanged();

private:
    // run() without the trace of a failure.
    bool perform(int command, const QString &file, qint64 startMs, qint64 seekMs);
    enum class State { NotReady, Stopped, Paused, Playing };
    bool open(const QString &file);
    void close();
    bool play();
    void leavePlaying(State next);
    void endedByItself();
    MediaBackend &backend();

    bool m_video;
    std::unique_ptr<MediaBackend> m_backend;
    bool m_backendFake = false;
    State m_state = State::NotReady;
    bool m_openFailed = false; // a file was named but could not be loaded
    bool m_loop = false;
    double m_volume = 1.0;
    bool m_muted = false;
    int m_lastCommand = 0;
    QString m_error;
};

} // namespace plat
