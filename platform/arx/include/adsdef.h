#pragma once
// Value types of the host's editor services.
#include <cstdint>

#include "AdAChar.h"
#include "adscodes.h"

typedef double ads_real;
typedef ads_real ads_point[3];
typedef int64_t ads_name[2];
typedef ads_real* ads_pointp;
typedef int64_t* ads_namep;

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    ACHAR* rstring;
    int32_t rlong;
    int64_t mnLongPtr;
    ads_name rlname;
};

// One element of a result-buffer list. A text in rstring belongs to the
// buffer and is freed with it by acutRelRb.
struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};
