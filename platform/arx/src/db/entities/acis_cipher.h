#pragma once
// The SAT text of 3D solids, bodies and regions as DXF carries it from R2000
// on: each SAT line ciphered and cut into pieces of at most 255 characters,
// the first in group 1, the rest in group 3. Solids of a few hundred thousand
// faces hold hundreds of megabytes of it, so both directions run in parallel
// parts straight into one buffer.
#include <tbb/task_group.h>

#include <string>
#include <string_view>
#include <vector>

#include "dbfiler.h"
#include "kvtoolkit/page_array.h"

// Reads the subclass AcDbModelerGeometry of the record: its group 70 into
// modelerVersion and its SAT lines, joined by '\n' and ended by one, into sat.
void acdbAcisDecode(const AcDbDxfFiler& filer, std::string& sat, short& modelerVersion);
// Writes the SAT lines of sat, ciphered and cut, to the filer.
void acdbAcisEncode(std::string_view sat, AcDbDxfFiler& filer);

// The same for SAT text that comes in pieces of whole lines: the pieces are
// ciphered in parallel and written in order, the last of them by the time the
// encoder is destroyed.
class AcDbAcisEncoder {
  public:
    explicit AcDbAcisEncoder(AcDbDxfFiler& filer);
    AcDbAcisEncoder(const AcDbAcisEncoder&) = delete;
    AcDbAcisEncoder& operator=(const AcDbAcisEncoder&) = delete;
    ~AcDbAcisEncoder();
    void put(std::string_view lines);

  private:
    // Waits for the set on its way out, if any.
    void finishWriting();

    AcDbDxfFiler& m_filer;
    // Two sets of buffers: one is written out while the next is ciphered.
    std::vector<kvt::PageArray<char>> m_buffers[2];
    std::vector<size_t> m_used[2];
    int m_set = 0;
    int m_writingSet = -1;
    bool m_writingBusy = false;
    tbb::task_group m_writing;
};
