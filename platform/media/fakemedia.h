#pragma once
// A fake media back end for tests of the engine: while a FakeMedia registry is alive,
// players load files from it instead of Qt Multimedia, and clips run on the runtime's
// clock (the virtual clock of tests), so a minute of narration passes in a Sleep.

#include <QHash>
#include <QString>

#include <functional>

namespace plat {

struct FakeClip {
    qint64 lengthMs = 0;
    int width = 0; // 0 x 0 for sound
    int height = 0;
    bool neverStarts = false; // opens, but Play never gets it running
    // Runs while the clip loads, as events do while a real one loads (a click that closes
    // it); a command given to the player meanwhile fails the load as it does there.
    std::function<void()> whileLoading = nullptr;
};

class FakeMedia {
public:
    // Installs this registry for every player that loads a file from now on.
    FakeMedia();
    ~FakeMedia();
    FakeMedia(const FakeMedia &) = delete;
    FakeMedia &operator=(const FakeMedia &) = delete;

    // Registers a file (its path as the player will be given it). A file that is not
    // registered cannot be loaded.
    void add(const QString &file, FakeClip clip);
    const FakeClip *find(const QString &file) const;
    // Number of loads asked for, registered or not.
    int loads() const { return m_loads; }
    void countLoad() { ++m_loads; }

    static FakeMedia *installed();

private:
    QHash<QString, FakeClip> m_clips;
    FakeMedia *m_previous = nullptr;
    int m_loads = 0;
};

} // namespace plat
