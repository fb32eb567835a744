// libFuzzer target: bytes of the pending-receipt store file through its reader, and of a purchase receipt
// through the signature check the service double uses. Nothing may end the process; a store that reads
// must give records with ids.
#include "me/RechargeDatabase.h"
#include "platform/kits/StoreReceipt.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto records = RechargeDatabase::decode(bytes))
        for (const auto& r : *records)
            if (!r || r->recordId.empty()) std::abort();
    (void)kits::StoreReceipt::verify(bytes, "fuzz-key");
    return 0;
}
