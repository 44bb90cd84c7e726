#pragma once
// The whole of a file in memory, read once, for the readers of large files
// (DXF drawings, SAT texts).
#include <cstddef>
#include <string>
#include <string_view>

#include "page_array.h"

namespace kvt {

class FileBytes {
  public:
    enum class Hold {
        // A private mapping of the page cache where the file allows it: no
        // copy, for a file that is read and let go.
        Mapping,
        // A copy of its own: a file that another program shortens or rewrites
        // while the bytes are kept changes nothing of them.
        Copy,
    };
    // Where a load failed: opening names the file's path, reading its contents.
    enum class Failure { None, Open, Read };

    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    // Reads the file at `path` whole; false with failure() and error() (an
    // errno value, EISDIR for a folder) set.
    bool load(const std::string& path, Hold hold);

    std::string_view bytes() const { return {m_data, m_size}; }
    Failure failure() const { return m_failure; }
    int error() const { return m_error; }

  private:
    bool fail(Failure failure, int error);

    const char* m_data = "";
    size_t m_size = 0;
    void* m_map = nullptr;
    PageArray<char> m_copy;
    Failure m_failure = Failure::None;
    int m_error = 0;
};

} // namespace kvt
