#pragma once
// The host's services to the database: which drawing is being worked on.
#include "dbmain.h"

class ACAD_API AcDbHostApplicationServices {
public:
    AcDbDatabase* workingDatabase() const { return m_working; }
    // The host sets the drawing it opened; tests set a fresh one.
    void setWorkingDatabase(AcDbDatabase* database) { m_working = database; }

private:
    AcDbDatabase* m_working = nullptr;
};

ACAD_API AcDbHostApplicationServices* acdbHostApplicationServices();
