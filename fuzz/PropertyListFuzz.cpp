// libFuzzer target: bytes of a settings file (or any property list the application reads) through the
// reader. Nothing may end the process; whatever reads must write out and read back again.
#include "platform/base/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <string>

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)base::PropertyList::unarchiveObject(bytes, "QBModelChannelTab");
    auto value = base::PropertyList::parse(bytes);
    if (!value) return 0;
    for (auto format : {base::PropertyList::Format::Xml, base::PropertyList::Format::Binary}) {
        const std::string again = base::PropertyList::serialize(*value, format);
        check(!again.empty());
        check(base::PropertyList::parse(again).has_value());
    }
    return 0;
}
