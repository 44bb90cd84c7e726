#pragma once
// The host's document manager: the open drawings, reactors told about their
// life, and the resource module used while an application shows a dialog.
#include <map>
#include <string>

#include "rxregsvc.h"
#include "windows.h"

class ACAD_API AcApDocument : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcApDocument);
    explicit AcApDocument(const ACHAR* fileName);
    AcApDocument(const AcApDocument&) = delete;
    AcApDocument& operator=(const AcApDocument&) = delete;
    const ACHAR* fileName() const { return m_fileName.c_str(); }
    void setFileName(const ACHAR* fileName) { m_fileName = fileName ? fileName : L""; }

  private:
    std::wstring m_fileName;
};

class ACAD_API AcApDocManagerReactor : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcApDocManagerReactor);
    virtual void documentCreated(AcApDocument*) {}
    virtual void documentToBeDestroyed(AcApDocument*) {}
    virtual void documentBecameCurrent(AcApDocument*) {}
};

class ACAD_API AcApDocManager : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcApDocManager);
    virtual AcApDocument* curDocument() const = 0;
    virtual AcApDocument* mdiActiveDocument() const = 0;
    virtual int documentCount() const = 0;
    // A reactor is told once even if added twice; removing an unknown one does nothing.
    virtual void addReactor(AcApDocManagerReactor* reactor) = 0;
    virtual void removeReactor(AcApDocManagerReactor* reactor) = 0;
    // Makes the module the one resources are looked up in, until the pop.
    virtual void pushResourceHandle(HINSTANCE resource) = 0;
    virtual void popResourceHandle() = 0;
};

// Null once the host has shut its document manager down.
ACAD_API AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

// One record of type T per open document, dropped when the document goes.
template <class T> class AcApDataManager : public AcApDocManagerReactor {
  public:
    AcApDataManager() {
        if (AcApDocManager* manager = acDocManagerPtr()) manager->addReactor(this);
    }
    ~AcApDataManager() override {
        if (AcApDocManager* manager = acDocManagerPtr()) manager->removeReactor(this);
    }
    AcApDataManager(const AcApDataManager&) = delete;
    AcApDataManager& operator=(const AcApDataManager&) = delete;

    void documentToBeDestroyed(AcApDocument* document) override { m_dataMap.erase(document); }
    T& docData(AcApDocument* document) { return m_dataMap[document]; }
    T& docData() { return docData(acDocManagerPtr() ? acDocManagerPtr()->curDocument() : nullptr); }
    size_t size() const { return m_dataMap.size(); }

  private:
    std::map<AcApDocument*, T> m_dataMap;
};
