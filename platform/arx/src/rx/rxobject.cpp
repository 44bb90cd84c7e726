#include "rxobject.h"

AcRxClass::AcRxClass(const ACHAR* name, AcRxClass* parent) : m_name(name), m_parent(parent) {}

bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
    for (const AcRxClass* c = this; c; c = c->m_parent)
        if (c == other) return true;
    return false;
}

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc() {
    static AcRxClass descriptor(L"AcRxObject", nullptr);
    return &descriptor;
}

AcRxClass* AcRxObject::isA() const {
    return AcRxObject::desc();
}
AcRxObject* AcRxObject::clone() const {
    return nullptr;
}
