#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Public API is exported explicitly so that modules built with hidden
// visibility still resolve it, as openNURBS's ON_CLASS does on its DLL.
#define ON_CLASS __attribute__((visibility("default")))
#define ON_DECL __attribute__((visibility("default")))
#define ON_EXTERN_DECL __attribute__((visibility("default")))

// The toolkit version this stand-in follows; written into the archives' properties.
#define ON_OPENNURBS_VERSION 200707180

typedef std::uint32_t ON__UINT32;
typedef std::int32_t ON__INT32;
typedef std::uint16_t ON__UINT16;
typedef std::int64_t ON__INT64;
typedef std::uint64_t ON__UINT64;

#define ON_PI 3.141592653589793238462643
// The zero tolerance of this toolkit release: lengths and angle differences
// at or below it count as zero (releases from 2012 on use 2^-32 instead).
#define ON_ZERO_TOLERANCE 1.0e-12

// openNURBS marks unset doubles with this value.
#define ON_UNSET_VALUE -1.23432101234321e+308
#define ON_UNSET_FLOAT -1.234321e+38f

class ON_CLASS ON {
  public:
    enum object_type {
        unknown_object_type = 0,
        point_object = 1,
        pointset_object = 2,
        curve_object = 4,
        surface_object = 8,
        brep_object = 0x10,
        mesh_object = 0x20,
        annotation_object = 0x200,
        instance_definition = 0x8000,
        instance_reference = 0x10000,
    };

    enum archive_mode { unknown_archive_mode = 0, read3dm = 1, write3dm = 2 };

    // Where an object's display colour comes from (ON_3dmObjectAttributes).
    enum object_color_source {
        color_from_layer = 0,
        color_from_object = 1,
        color_from_material = 2,
        color_from_parent = 3,
    };

    // fopen/fclose as the toolkit offers them, so callers need no platform header.
    static FILE* OpenFile(const char* filename, const char* filemode);
    static int CloseFile(FILE* fp);
};

// 32-bit CRC of the archives (the zlib CRC); current_remainder starts at 0.
ON_DECL ON__UINT32 ON_CRC32(ON__UINT32 current_remainder, std::size_t sizeof_buffer, const void* buffer);

ON_DECL bool ON_IsValid(double x);
ON_DECL bool ON_IsValidFloat(float x);
