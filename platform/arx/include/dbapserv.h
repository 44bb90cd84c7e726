#pragma once
// The host's services to the database: which drawing is being worked on.
#include "dbmain.h"

class ACAD_API AcDbHostApplicationServices {
  public:
    // The host always has a drawing: a new one is made when none is set.
    AcDbDatabase* workingDatabase() const;
    // The host sets the drawing it opened; tests may set their own.
    void setWorkingDatabase(AcDbDatabase* database) { m_working = database; }

  private:
    friend class AcDbDatabase;
    AcDbDatabase* m_working = nullptr;
};

ACAD_API AcDbHostApplicationServices* acdbHostApplicationServices();
