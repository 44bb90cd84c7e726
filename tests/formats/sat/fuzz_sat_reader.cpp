// libFuzzer target: the SAT reader on arbitrary text must report, never crash.
#include "kvformats/sat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (unsigned threads : {1u, 3u}) {
        kvf::SatReadOptions options;
        options.threads = threads;
        const kvf::SatReadResult result = kvf::readSatText(text, "fuzz.sat", options);
        if (result.ok() == result.bodies.empty()) __builtin_trap();
    }
    return 0;
}
