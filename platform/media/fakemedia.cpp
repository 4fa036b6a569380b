/*
 * Plays registered clips by arithmetic on the clock instead of decoding. A global pointer names
 * the newest registry; load looks a clip up there by its cleaned path and keeps a copy, so playing
 * it needs no registry. The position is worked out on demand, and a timer set for the remaining
 * time announces the end. Starting, and seeking while running, must reset the clock base and that
 * timer together.
 */
#include "platform/media/fakemedia.h"

#include "platform/files/paths.h"
#include "platform/media/mediabackend.h"
#include "platform/runtime/runtime.h"

#include <QDir>
#include <algorithm>

namespace plat {

namespace {

FakeMedia *g_installed = nullptr;

QString key(const QString &file) { return QDir::cleanPath(resolvePath(file)); }

// Runs a registered clip on the runtime's clock: its position is the start position plus
// the time run since, and a one-shot timer marks the end.
class FakeBackend : public MediaBackend {
public:
    FakeBackend()
    {
        m_end.onTick = [this] {
            // State is settled before the signal, so a slot that starts or loads a clip in reply
            // is not overwritten afterwards.
            m_end.setEnabled(false);
            m_pos = m_clip.lengthMs;
            m_running = false;
            emit reachedEnd();
        };
    }

    bool load(const QString &path, QString *error) override
    {
        unload();
        FakeMedia *media = FakeMedia::installed();
        const FakeClip *clip = media ? media->find(path) : nullptr;
        if (media)
            media->countLoad();
        if (!clip) {
            *error = QStringLiteral("Cannot open the media file: ") + path;
            return false;
        }
        // Copied because the callback may change the registry, which can move or free the entry.
        const FakeClip found = *clip;
        if (found.whileLoading) {
            const quint64 commands = m_commands;
            found.whileLoading();
            // A nested load or unload raised the count, so the state now belongs to that later
            // command and stays untouched.
            if (commands != m_commands) {
                *error = QStringLiteral("Another media command came first");
                return false;
            }
        }
        m_clip = found;
        return true;
    }

    void unload() override
    {
        ++m_commands;
        // Stops the old clip's end timer. It also writes m_pos, so the zeroing comes after it.
        hold();
        m_clip = FakeClip{};
        m_pos = 0;
    }

    bool run() override
    {
        if (m_clip.neverStarts)
            return false;
        m_from = runtime().elapsedMs();
        m_running = true;
        armEnd();
        return true;
    }

    void hold() override
    {
        // Must be read before m_running is cleared, or the time run since m_from is lost.
        m_pos = position();
        m_running = false;
        m_end.setEnabled(false);
    }

    void seek(qint64 ms) override
    {
        m_pos = std::clamp<qint64>(ms, 0, m_clip.lengthMs);
        if (m_running) {
            m_from = runtime().elapsedMs();
            armEnd();
        }
    }

    qint64 position() const override
    {
        if (!m_running)
            return m_pos;
        return std::min(m_clip.lengthMs, m_pos + (runtime().elapsedMs() - m_from));
    }

    qint64 length() const override { return m_clip.lengthMs; }
    QSize pictureSize() const override { return {m_clip.width, m_clip.height}; }
    void setVolume(double) override {}
    void setMuted(bool) override {}

    QImage picture() const override
    {
        if (m_clip.width <= 0 || m_clip.height <= 0)
            return {};
        QImage img(m_clip.width, m_clip.height, QImage::Format_RGB32);
        img.fill(Qt::darkGray);
        return img;
    }

private:
    // Needs a current m_pos: length 5000 at 2000 waits 3000 ms. At the very end it waits 1 ms, so
    // the end still comes from the tick.
    void armEnd()
    {
        m_end.setEnabled(false);
        m_end.setInterval(static_cast<int>(std::max<qint64>(1, m_clip.lengthMs - m_pos)));
        m_end.setEnabled(true);
    }

    FakeClip m_clip;
    qint64 m_pos = 0;
    qint64 m_from = 0;
    bool m_running = false;
    quint64 m_commands = 0; // loads and unloads, counted
    Timer m_end;
};

} // namespace

FakeMedia::FakeMedia() : m_previous(g_installed) { g_installed = this; }

// Registries must go in reverse order of creation, so that the restored pointer names one still
// alive.
FakeMedia::~FakeMedia() { g_installed = m_previous; }

FakeMedia *FakeMedia::installed() { return g_installed; }

void FakeMedia::add(const QString &file, FakeClip clip) { m_clips.insert(key(file), clip); }

const FakeClip *FakeMedia::find(const QString &file) const
{
    auto it = m_clips.constFind(key(file));
    return it == m_clips.constEnd() ? nullptr : &*it;
}

bool fakeMediaInstalled() { return g_installed != nullptr; }

std::unique_ptr<MediaBackend> makeFakeMediaBackend() { return std::make_unique<FakeBackend>(); }

} // namespace plat
