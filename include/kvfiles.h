#pragma once
// Files the host writes whole or not at all: the new content goes to a
// temporary file beside the target, which replaces the target only once it
// is complete and on disk. Used for drawings and for the registry file.
#include <string>

#define KVFILES_API __attribute__((visibility("default")))

namespace kvwin32 {

class KVFILES_API FileReplacement {
  public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // A replacement neither committed nor discarded is discarded.
    ~FileReplacement();

    // Follows a symbolic link to the file it names, refuses a target that is
    // not a regular file, is read-only or has other hard links, and creates
    // the temporary file (O_EXCL, O_NOFOLLOW, an unpredictable name). False
    // with error ("TARGET: reason") and nothing created. A target that does
    // not exist yet is made with newFileMode (less the umask).
    bool begin(const std::string& target, std::string& error, unsigned newFileMode = 0666);
    // The temporary file, open for writing.
    int fd() const { return m_fd; }
    // Syncs the temporary file, gives it the target's owner, group and mode
    // where this process may, renames it over the target and syncs the
    // folder. On failure the target is untouched and the temporary file gone.
    bool commit(std::string& error);
    // Removes the temporary file; the target stays as it was.
    void discard();
    // The file that is replaced, symbolic links followed.
    const std::string& target() const { return m_target; }

  private:
    std::string m_target;
    std::string m_temporary;
    std::string m_journalEntry;
    int m_fd = -1;
    bool m_targetExists = false;
    unsigned m_mode = 0;
    unsigned m_uid = 0, m_gid = 0;
};

// A folder private to this process where each temporary file is noted while
// it exists, so that the next host can remove what a killed one left behind.
// Empty: temporary files are not noted.
KVFILES_API void SetReplacementJournal(const std::string& folder);
// Removes the temporary files noted in the journal folder of a process that
// no longer runs (pid), when they are still there under the name that
// process gave them; folders and notes themselves are left to the caller.
KVFILES_API void RemoveNotedTemporaryFiles(const std::string& journal, long pid);

} // namespace kvwin32
