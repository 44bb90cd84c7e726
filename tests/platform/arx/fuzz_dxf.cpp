// libFuzzer target of the DXF reader: any bytes must give a drawing or one
// clear error, never a crash; what was read must save again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dbmain.h"
#include "utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/kvfuzz-dxf-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    const std::string input = folder + "/in.dxf", output = folder + "/out.dxf";
    if (FILE* file = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    AcDbDatabase db;
    if (db.readDxfFile(kvwin32::FromUtf8(input).c_str()) == Acad::eOk)
        db.dxfOut(kvwin32::FromUtf8(output).c_str());
    return 0;
}
