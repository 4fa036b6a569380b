#include "setup/online.h"

#include "script/line_filter.h"
#include "platform/runtime/modules.h"
#include "setup/http.h"

namespace setup {

namespace {

// The system's word: false only when it knows that no network is there (or cannot ask:
// then the probe's request tells).
bool systemSaysDisconnected()
{
    auto ask = reinterpret_cast<decltype(&kronavSystemSaysDisconnected)>(
        plat::moduleEntry(plat::kNetModule, "kronavSystemSaysDisconnected"));
    return ask && ask();
}

// The probe alone (no look at the system's network state).
bool ProbeSupportSite()
{
    const QString url = ExchangeUrl(QStringLiteral("/test.html"));
    if (url.isEmpty())
        return false;
    HttpCall call;
    call.url = url;
    call.headersOnly = true;
    // The probe's own time, also for the reply to begin: under variant 3 a slow server
    // has its 30 s, not only the general first-reply wait.
    call.limitMs = script::lineFilter().ContentVariant == 3 ? 30000 : 2000;
    call.firstReplyMs = call.limitMs;
    return HttpExchange(call).replied;
}

} // namespace

bool IsOnline()
{
    const QString host = ExchangeHost();
    if (host.isEmpty())
        return false;
    if (!IsLoopbackHost(host) && systemSaysDisconnected())
        return false;
    return ProbeSupportSite();
}

} // namespace setup
