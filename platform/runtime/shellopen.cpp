/*
 * Hands links and files to the desktop, or to a replacement function when one is set. Links must
 * first pass isOpenableUrl, even when a replacement would receive them; files skip that check.
 */
#include "platform/runtime/shellopen.h"

#include <QDesktopServices>
#include <QUrl>

namespace plat {

namespace {
std::function<bool(const QString &)> g_opener;
std::function<bool(const QString &)> g_fileOpener;
} // namespace

bool isOpenableUrl(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

bool openUrl(const QString &address)
{
    if (!isOpenableUrl(address))
        return false;
    if (g_opener)
        return g_opener(address.trimmed());
    return QDesktopServices::openUrl(QUrl(address.trimmed()));
}

void setUrlOpener(std::function<bool(const QString &)> opener) { g_opener = std::move(opener); }

bool openWrittenFile(const QString &path)
{
    if (g_fileOpener)
        return g_fileOpener(path);
    // Built as a local path, so a # or % in a file name stays part of the name.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setWrittenFileOpener(std::function<bool(const QString &)> opener) { g_fileOpener = std::move(opener); }

} // namespace plat
