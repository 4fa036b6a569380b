#include "setup/online.h"

#include "script/line_filter.h"
#include "setup/http.h"

#include <QNetworkInformation>

namespace {

// The system's word: false only when it knows that no network is there.
bool systemSaysDisconnected()
{
    static const bool loaded = QNetworkInformation::load(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

} // namespace

bool ProbeSupportSite()
{
    const QString url = ExchangeUrl(QStringLiteral("/test.html"));
    if (url.isEmpty())
        return false;
    HttpCall call;
    call.url = url;
    call.headersOnly = true;
    call.limitMs = lineFilter().ContentVariant == 3 ? 30000 : 2000;
    return HttpExchange(call).replied;
}

bool IsOnline()
{
    const QString host = ExchangeHost();
    if (host.isEmpty())
        return false;
    if (!IsLoopbackHost(host) && systemSaysDisconnected())
        return false;
    return ProbeSupportSite();
}
