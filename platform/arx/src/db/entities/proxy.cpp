#include "dbproxy.h"

ACRX_DEFINE_MEMBERS(AcDbProxyEntity, AcDbEntity)

AcDbProxyEntity::AcDbProxyEntity() = default;
AcDbProxyEntity::~AcDbProxyEntity() = default;
