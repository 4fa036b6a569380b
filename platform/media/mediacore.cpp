/*
 * Runs numbered media commands as a state machine over one back end. A command goes through run()
 * to perform(), which opens, starts, holds or seeks the clip and leaves the reason of a failure in
 * m_error. News from the back end comes in through the connections made in backend() and ends the
 * playing, or starts a looped clip over. m_state decides what a command may do: apart from the
 * loading in open(), commands that use the clip first check that one is open.
 */
#include "platform/media/mediacore.h"

#include "platform/files/paths.h"
#include "platform/runtime/trace.h"

#include <algorithm>

namespace plat {

const QString kModePlaying = QStringLiteral("playing");
const QString kModeStopped = QStringLiteral("stopped");
const QString kModePaused = QStringLiteral("paused");
const QString kModeNotReady = QStringLiteral("not ready");

bool isPlayingMode(const QString &mode) { return mode == kModePlaying || mode == QStringLiteral("воспроизводит"); }

MediaCore::MediaCore(bool video, QObject *parent) : QObject(parent), m_video(video) {}

MediaCore::~MediaCore() = default;

MediaBackend &MediaCore::backend()
{
    // Tests may install or remove the fake between loads; a player made once for the
    // whole session follows.
    if (!m_backend || m_backendFake != fakeMediaInstalled()) {
        // The old back end goes with its connections and its clip. open() is the one caller and
        // has closed the clip by then.
        m_backend = makeMediaBackend(m_video);
        m_backendFake = fakeMediaInstalled();
        // Volume and muting live in this class, so a new back end starts with the values set
        // before it existed.
        m_backend->setVolume(m_volume);
        m_backend->setMuted(m_muted);
        connect(m_backend.get(), &MediaBackend::reachedEnd, this, [this] {
            if (m_state != State::Playing)
                return;
            // A looped clip goes round without playingEnded; if it will not start again, it falls
            // through and ends like an unlooped one.
            if (m_loop) {
                m_backend->seek(0);
                if (m_backend->run())
                    return;
            }
            endedByItself();
        });
        connect(m_backend.get(), &MediaBackend::brokeOff, this, [this](const QString &why) {
            if (m_state != State::Playing)
                return;
            m_error = why;
            trace(TraceTopic::Media, QStringLiteral("playing broke off: ") + why);
            endedByItself();
        });
        connect(m_backend.get(), &MediaBackend::pictureChanged, this, &MediaCore::pictureChanged);
    }
    return *m_backend;
}

QString MediaCore::mode() const
{
    switch (m_state) {
    case State::Playing:
        return kModePlaying;
    case State::Paused:
        return kModePaused;
    case State::Stopped:
        return kModeStopped;
    case State::NotReady:
        break;
    }
    return kModeNotReady;
}

qint64 MediaCore::position() const { return isOpen() && m_backend ? m_backend->position() : 0; }
qint64 MediaCore::length() const { return isOpen() && m_backend ? m_backend->length() : 0; }
QSize MediaCore::pictureSize() const { return isOpen() && m_backend ? m_backend->pictureSize() : QSize(); }
QImage MediaCore::picture() const { return isOpen() && m_backend ? m_backend->picture() : QImage(); }

void MediaCore::setVolume(double linear)
{
    // Out-of-range values are cut, 1.5 to 1.0, and kept even while there is no back end to take
    // them.
    m_volume = std::clamp(linear, 0.0, 1.0);
    if (m_backend)
        m_backend->setVolume(m_volume);
}

void MediaCore::setMuted(bool muted)
{
    m_muted = muted;
    if (m_backend)
        m_backend->setMuted(muted);
}

void MediaCore::leavePlaying(State next)
{
    const bool was = m_state == State::Playing;
    if (was)
        m_backend->hold();
    // The new state is set before the signal, so a slot that asks for mode() no longer sees
    // "playing". Leaving any other state is silent.
    m_state = next;
    if (was)
        emit playingEnded(false);
}

void MediaCore::endedByItself()
{
    m_state = State::Stopped;
    emit playingEnded(true);
}

bool MediaCore::open(const QString &file)
{
    // The old clip goes first, so a clip that was playing ends with playingEnded(false) even when
    // the new file then fails to load.
    close();
    m_openFailed = false;
    // An empty name does not count as a failed load: m_openFailed stays false, and a later play()
    // fails without playingEnded.
    if (file.isEmpty()) {
        m_error = QStringLiteral("No media file named");
        return false;
    }
    if (!backend().load(resolvePath(file), &m_error)) {
        m_openFailed = true;
        return false;
    }
    m_state = State::Stopped;
    emit opened();
    return true;
}

void MediaCore::close()
{
    leavePlaying(State::NotReady);
    if (m_backend)
        m_backend->unload();
    // Set once more because a slot on playingEnded may have run a command meanwhile, and after
    // unload() no clip is open.
    m_state = State::NotReady;
}

bool MediaCore::play()
{
    if (!isOpen()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("No media file open");
        // A named clip that could not be loaded "ends" at once, so whoever waits for
        // its end is released.
        if (m_openFailed)
            emit playingEnded(true);
        return false;
    }
    if (m_state == State::Playing)
        return true;
    // A clip standing at its end starts over: at 5000 of 5000 ms it goes back to 0. A length of 0
    // tells nothing about the end, so the position is left alone.
    if (m_backend->length() > 0 && m_backend->position() >= m_backend->length())
        m_backend->seek(0);
    if (!m_backend->run()) {
        // Opened but it will not start: it ends without having played.
        endedByItself();
        return true;
    }
    m_state = State::Playing;
    return true;
}

bool MediaCore::run(int command, const QString &file, qint64 startMs, qint64 seekMs)
{
    const bool done = perform(command, file, startMs, seekMs);
    if (!done)
        trace(TraceTopic::Media, QStringLiteral("command %1 failed (%2): %3").arg(command).arg(file, m_error));
    return done;
}

bool MediaCore::perform(int command, const QString &file, qint64 startMs, qint64 seekMs)
{
    m_lastCommand = command;
    // Cleared for each command, so that lastError() does not give the reason of an earlier one.
    m_error.clear();
    // A number outside the enum matches no case and ends up at the error below the switch.
    switch (static_cast<MediaCmd>(command)) {
    case MediaCmd::Close:
        close();
        m_openFailed = false;
        return true;
    case MediaCmd::Open:
    case MediaCmd::OpenAndCue:
        return open(file);
    case MediaCmd::Cue:
        // With a clip already open, Cue succeeds and does not look at the file name.
        return isOpen() || open(file);
    case MediaCmd::OpenAndPlay:
        return open(file) && play();
    // Pause and Stop of a player with nothing open have nothing to do: not a failure.
    case MediaCmd::Pause:
        if (m_state == State::Playing)
            leavePlaying(State::Paused);
        return true;
    case MediaCmd::Play:
    case MediaCmd::Resume:
        return play();
    case MediaCmd::PlayFromStart:
        if (isOpen())
            m_backend->seek(0);
        return play();
    case MediaCmd::PlayFrom:
        if (isOpen())
            m_backend->seek(std::max<qint64>(0, startMs));
        return play();
    case MediaCmd::ResetMixer:
        return true;
    case MediaCmd::Stop:
        // The position stays where it was; Stop does not rewind. From a pause the mode changes
        // without playingEnded.
        if (isOpen())
            leavePlaying(State::Stopped);
        return true;
    case MediaCmd::SeekToStart:
    case MediaCmd::SeekToEnd:
        if (!isOpen())
            break;
        leavePlaying(State::Stopped);
        // After SeekToEnd the clip stands at its length, so the next Play starts it from the
        // beginning.
        m_backend->seek(command == static_cast<int>(MediaCmd::SeekToEnd) ? m_backend->length() : 0);
        return true;
    case MediaCmd::SeekTo:
        // Moves the position; a playing clip plays on from there.
        if (!isOpen())
            break;
        // In a clip of 5000 ms, 9000 becomes 5000 and -10 becomes 0. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp requires.
        m_backend->seek(std::clamp<qint64>(seekMs, 0, std::max<qint64>(0, m_backend->length())));
        return true;
    case MediaCmd::PlayFromTo:
    case MediaCmd::PlayTo:
        m_error = QStringLiteral("Media command %1 is not supported").arg(command);
        return false;
    }
    // Reached by a seek with nothing open or by an unknown number; with nothing open, both report
    // the missing file.
    if (m_error.isEmpty())
        m_error =
            isOpen() ? QStringLiteral("Unknown media command %1").arg(command) : QStringLiteral("No media file open");
    return false;
}

} // namespace plat
