// Block definitions, block references and text entities.
#include "opennurbs.h"

#include <algorithm>

namespace {

ON_UUID MakeUuid(ON__UINT32 data1, ON__UINT16 data2, ON__UINT16 data3, const unsigned char (&data4)[8]) {
    ON_UUID id{data1, data2, data3, {}};
    std::copy(data4, data4 + 8, id.Data4);
    return id;
}

bool IsNil(const ON_UUID& id) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&id);
    return std::all_of(bytes, bytes + sizeof id, [](unsigned char b) { return b == 0; });
}

} // namespace

bool ON_InstanceDefinition::IsValid(ON_TextLog*) const {
    return !m_name.empty() && !IsNil(m_uuid);
}

ON_UUID ON_InstanceDefinition::ClassId() const {
    static const unsigned char tail[8] = {0xA1, 0x58, 0x15, 0x3D, 0x64, 0xA9, 0x49, 0x89};
    return MakeUuid(0x26F8BFF6u, 0x2618u, 0x417Fu, tail);
}

bool ON_InstanceRef::IsValid(ON_TextLog*) const {
    return !IsNil(m_instance_definition_uuid);
}

ON_UUID ON_InstanceRef::ClassId() const {
    static const unsigned char tail[8] = {0x87, 0xE3, 0xC5, 0x6E, 0x78, 0x65, 0xD9, 0x6A};
    return MakeUuid(0xF9CFB638u, 0xB9D4u, 0x4340u, tail);
}

bool ON_InstanceRef::Transform(const ON_Xform& xform) {
    ON_Xform product;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += xform.m_xform[i][k] * m_xform.m_xform[k][j];
            product.m_xform[i][j] = sum;
        }
    m_xform = product;
    return true;
}

ON_UUID ON_TextEntity2::ClassId() const {
    static const unsigned char tail[8] = {0xAA, 0x7E, 0xB3, 0x53, 0xBB, 0xE0, 0x68, 0xA7};
    return MakeUuid(0x46F75541u, 0xF46Bu, 0x48BEu, tail);
}
