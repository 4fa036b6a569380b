/*
 * Chooses what plays a media file: the fake when one is installed, else the back end made by the
 * media module's entry function, else one that refuses each load and passes on why the module's
 * entry was not found. The caller learns of a missing module from load(), not here.
 */
#include "platform/media/mediabackend.h"

#include "platform/runtime/modules.h"

namespace plat {

std::unique_ptr<MediaBackend> makeFakeMediaBackend(); // fakemedia.cpp

namespace {

// Stands in when the media module cannot be loaded: nothing plays, and every load says why.
class MissingBackend : public MediaBackend {
public:
    explicit MissingBackend(const QString &why) : m_why(why) {}
    bool load(const QString &path, QString *error) override
    {
        *error = QStringLiteral("Cannot open the media file %1: no media module (%2)").arg(path, m_why);
        return false;
    }
    void unload() override {}
    bool run() override { return false; }
    void hold() override {}
    void seek(qint64) override {}
    qint64 position() const override { return 0; }
    qint64 length() const override { return 0; }
    QSize pictureSize() const override { return {}; }
    void setVolume(double) override {}
    void setMuted(bool) override {}

private:
    QString m_why;
};

} // namespace

std::unique_ptr<MediaBackend> makeMediaBackend(bool video)
{
    if (fakeMediaInstalled())
        return makeFakeMediaBackend();
    QString why;
    // The entry is looked up by its text name, so the string must match the extern "C" function;
    // taking the type from its declaration keeps the cast in step.
    if (auto make = reinterpret_cast<decltype(&kronavMakeMediaBackend)>(
            moduleEntry(kMediaModule, "kronavMakeMediaBackend", &why)))
        return std::unique_ptr<MediaBackend>(make(video));
    return std::make_unique<MissingBackend>(why);
}

} // namespace plat
