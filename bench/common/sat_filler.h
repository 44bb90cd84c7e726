#pragma once
// SAT text of about the size asked, for drawings whose size matters more than
// their geometry (reading and saving speed, long saves): point records under
// an ASM header, kept verbatim by a 3D solid.
#include <cstddef>
#include <string>

namespace kvbench {

inline std::string fillerSatText(size_t bytes) {
    std::string sat =
        "21500 0 1 0\n@7 unknown 23 Autodesk AutoCAD 21.0 24 ASM 222.0.0.0 NT 24 Mon Dec 14 15:00:00 2026\n";
    sat.reserve(bytes + 200);
    for (int i = 0; sat.size() < bytes; ++i)
        sat += "point $-1 -1 -1 $-1 " + std::to_string(i * 0.25) + " 1.5 -2.75 #\n";
    sat += "End-of-ASM-data\n";
    return sat;
}

} // namespace kvbench
