#pragma once
// Whether the maker's file server can be reached, asked before every exchange with it
// (the update check, the journal exchange, the banner). Cheap tests first: a valid
// `ExchangeHost` setting, then the system's own word on the network (it stops the test
// only when it says disconnected and the host is not this computer), then a real request
// for "/test.html". Any HTTP reply within the limit counts, whatever its status: the
// server answered. The limit is 2 s, 30 s while the content variant is 3 (slow links).
// The probe is a plain request: no window shows its page.

namespace setup {

bool IsOnline();

} // namespace setup
