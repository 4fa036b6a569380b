#pragma once
// The FX controls' own mouse pointer number: the pointing hand of a link. Their other
// pointer numbers are the run time's (VbPointer in platform/forms/vb.h).

namespace plat {

constexpr int kFxLinkPointer = 21;

} // namespace plat
