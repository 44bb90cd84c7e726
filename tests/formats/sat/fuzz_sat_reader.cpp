// libFuzzer target: the SAT reader on arbitrary text must report, never crash.
#include "kvformats/sat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (unsigned threads : {1u, 3u}) {
        kvf::SatReadOptions options;
        options.threads = threads;
        const kvf::SatReadResult result = kvf::readSatText(text, "fuzz.sat", options);
        // A text that reads holds bodies, faceted or exact; one that does
        // not holds none.
        const bool none = result.bodies.empty() && result.exactBodies.empty();
        if (result.ok() == none) __builtin_trap();
        if (result.exactTexts.size() != result.exactBodies.size()) __builtin_trap();
        // Exact bodies' own texts join into one file, or are refused.
        if (!result.exactTexts.empty()) {
            const std::vector<std::string_view> texts(result.exactTexts.begin(), result.exactTexts.end());
            std::string joined;
            if (!kvf::joinSatTexts(texts, joined)) (void)kvf::readSatText(joined, "joined.sat", options);
        }
    }
    return 0;
}
