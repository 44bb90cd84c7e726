#pragma once
// Guards for the host objects the plug-in holds, so that no path out of a
// function leaves one behind: an object of the drawing opened is closed, a
// result buffer is released, and a new object is either taken by the
// drawing (and closed) or deleted.
#include <memory>
#include <type_traits>
#include <utility>

#include "utilities.h"

// An object of the drawing open as a T, closed when the guard goes: an open
// object left behind keeps every later write open of it failing.
template <class T> class OpenedObject {
  public:
    // Opens the object of id; one of another class is refused with
    // eNotThatKindOfClass.
    OpenedObject(const AcDbObjectId& id, AcDb::OpenMode mode)
        : m_status(acdbOpenObject(m_object, id, mode)) {}
    // Keeps the object that a host call opens into its pointer argument: a
    // table of the drawing, a record looked up in a table.
    template <class Open, std::enable_if_t<std::is_invocable_r_v<Acad::ErrorStatus, Open, T*&>, int> = 0>
    explicit OpenedObject(Open open) : m_status(open(m_object)) {}
    // Takes an object that is open already: a new one the drawing has just
    // taken stays open for write until the guard goes.
    explicit OpenedObject(T* opened) : m_object(opened), m_status(Acad::eOk) {}
    ~OpenedObject() { close(); }
    OpenedObject(const OpenedObject&) = delete;
    OpenedObject& operator=(const OpenedObject&) = delete;

    bool ok() const { return m_status == Acad::eOk && m_object; }
    // The host's status of the open.
    Acad::ErrorStatus status() const { return m_status; }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }

    // Closes the object before the guard goes, where what follows needs it
    // closed (erasing it, opening it again) or needs the host's status of
    // the close.
    Acad::ErrorStatus close() {
        if (!m_object) return Acad::eOk;
        return std::exchange(m_object, nullptr)->close();
    }

  private:
    T* m_object = nullptr;
    Acad::ErrorStatus m_status;
};

// A result buffer of the host's, released by acutRelRb with its owner.
struct ReleaseResultBuffer {
    void operator()(resbuf* buffer) const { acutRelRb(buffer); }
};
using ResultBuffer = std::unique_ptr<resbuf, ReleaseResultBuffer>;

// A new buffer of one element of the kind; empty when the host has no memory.
inline ResultBuffer NewResultBuffer(int kind) {
    return ResultBuffer(acutNewRb(kind));
}

// Hands a new object to its owner in the drawing through add (a table's add,
// a polyline's appendVertex, AppendEntity) and returns add's status. Taken,
// the object is the drawing's and is closed; refused, it belongs to nobody
// and is deleted.
template <class T, class Add> Acad::ErrorStatus AppendOrDelete(std::unique_ptr<T> object, Add add) {
    const Acad::ErrorStatus status = add(object.get());
    if (status == Acad::eOk) object.release()->close();
    return status;
}

// A new entity into model space with the layer and colour, taken and
// closed, or deleted.
inline Acad::ErrorStatus AppendOrDelete(std::unique_ptr<AcDbEntity> entity, const CString& layer,
                                        const AcCmColor& color) {
    return AppendOrDelete(std::move(entity),
                          [&](AcDbEntity* taken) { return AppendEntity(taken, layer, color); });
}
