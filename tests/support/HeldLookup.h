#pragma once
// A resolver that does not answer, in place of the name lookup of the client's RTMP links: every lookup waits in it
// until released, then finds its name at 127.0.0.1. Its own limit is only a hang guard: a lookup held that long
// gives up as a resolver would (EAI_AGAIN).
#include "support/ListedAddresses.h"

namespace testsupport {

class HeldLookup : public ListedAddresses {
public:
    explicit HeldLookup(double limitSeconds = 45) : ListedAddresses({{"127.0.0.1"}}, true, limitSeconds) {}
};

} // namespace testsupport
