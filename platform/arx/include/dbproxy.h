#pragma once
// An entity of a kind the drawing does not model (MTEXT, INSERT, HATCH...):
// the host keeps it as read and writes it back unchanged. Its layer and
// colour are read so that queries and selection treat it as any entity.
#include <string>

#include "dbmain.h"

class ACAD_API AcDbProxyEntity : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbProxyEntity);
    AcDbProxyEntity();
    ~AcDbProxyEntity() override;
    // The DXF name of the record, such as "MTEXT".
    const std::string& originalDxfName() const { return m_dxfName; }
    void setOriginalDxfName(std::string name) { m_dxfName = std::move(name); }

  private:
    std::string m_dxfName;
};
