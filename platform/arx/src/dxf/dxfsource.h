#pragma once
// What the DXF reader keeps of a file so that the writer can put back every
// part of it the drawing does not model, byte for byte.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../db/dbimpl.h"
#include "dbfiler.h"
#include "kvtoolkit/file_bytes.h"

struct AcDbDatabase::Impl::DxfSource {
    DxfSource() = default;
    DxfSource(const DxfSource&) = delete;
    DxfSource& operator=(const DxfSource&) = delete;
    ~DxfSource();
    // Reads the whole file into memory of its own; false with errno set.
    bool load(const std::string& path);

    std::string_view bytes; // the whole file as read, owned by this source
    AcDbDxfFiler::Version version = AcDbDxfFiler::kR12;

    // The file in order: raw stretches between the parts the writer makes.
    enum class Part { Raw, Header, LayerRecords, BlockRecords, Blocks, Entities };
    struct Segment {
        Part part;
        AcDbSourceRange range; // Raw and Header: the bytes
    };
    std::vector<Segment> segments;
    // A block's BLOCK and ENDBLK records as read, by its block table record.
    struct BlockEnds {
        AcDbSourceRange begin, end;
        AcGePoint3d origin; // as read: a moved base point writes the BLOCK anew
        AcDbHandle beginHandle, endHandle;
    };
    std::unordered_map<const AcDbStub*, BlockEnds> blocks;
    bool hasBlocks = false;
    bool hasLayerTable = false;
    bool hasEntities = false;
    AcDbHandle layerTableHandle;
    AcDbHandle plotStyleHandle; // of layer "0", for new layers

  private:
    kvt::FileBytes m_file;
};

// The DXF release names of $ACADVER and the file versions they stand for.
bool acdbDxfVersionFromName(std::string_view name, AcDbDxfFiler::Version& version);
const char* acdbDxfVersionName(AcDbDxfFiler::Version version);
