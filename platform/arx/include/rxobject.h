#pragma once
// Run-time classes of the host: every host object can tell its exact class,
// which is how the plug-in tells entity kinds apart (never by derivation).
#include "AdAChar.h"

#ifndef ACAD_API
#define ACAD_API __attribute__((visibility("default")))
#endif

class ACAD_API AcRxClass {
  public:
    AcRxClass(const ACHAR* name, AcRxClass* parent);
    AcRxClass(const AcRxClass&) = delete;
    AcRxClass& operator=(const AcRxClass&) = delete;

    const ACHAR* name() const { return m_name; }
    AcRxClass* myParent() const { return m_parent; }
    bool isDerivedFrom(const AcRxClass* other) const;

  private:
    const ACHAR* m_name;
    AcRxClass* m_parent;
};

class ACAD_API AcRxObject {
  public:
    virtual ~AcRxObject();
    static AcRxClass* desc();
    static AcRxObject* cast(const AcRxObject* object) { return const_cast<AcRxObject*>(object); }
    virtual AcRxClass* isA() const;
    // A new copy of the object, owned by the caller and in no database; null
    // for kinds that cannot be copied.
    virtual AcRxObject* clone() const;
    bool isKindOf(const AcRxClass* other) const { return isA()->isDerivedFrom(other); }
};

// Class descriptors: one per class, named as the class, with its parent.
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                                                     \
    static AcRxClass* desc();                                                                                \
    AcRxClass* isA() const override;                                                                         \
    static CLASS_NAME* cast(const AcRxObject* object) {                                                      \
        return object && object->isKindOf(CLASS_NAME::desc())                                                \
                   ? static_cast<CLASS_NAME*>(const_cast<AcRxObject*>(object))                               \
                   : nullptr;                                                                                \
    }

#define ACRX_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS)                                                        \
    AcRxClass* CLASS_NAME::desc() {                                                                          \
        static AcRxClass descriptor(L## #CLASS_NAME, PARENT_CLASS::desc());                                  \
        return &descriptor;                                                                                  \
    }                                                                                                        \
    AcRxClass* CLASS_NAME::isA() const {                                                                     \
        return CLASS_NAME::desc();                                                                           \
    }
