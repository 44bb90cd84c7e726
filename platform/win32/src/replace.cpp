// Replacing a file whole. The temporary file lies beside the target, so the
// final rename stays on one filesystem and is atomic: a reader, a crash or a
// kill sees the old file or the new one, never a part.
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "kvfiles.h"

namespace {

std::mutex journalMutex;
std::string journalFolder;

std::string Reason(int error) {
    return std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

std::string RandomHex() {
    unsigned char bytes[8] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    char text[17];
    for (size_t i = 0; i < sizeof bytes; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

std::string TemporarySuffix(long pid) {
    return ".kvtmp" + std::to_string(pid) + "-";
}

// A temporary name this host gives: NAME.kvtmpPID-XXXXXXXXXXXXXXXX.
bool IsTemporaryName(const std::string& name, long pid) {
    const std::string suffix = TemporarySuffix(pid);
    const size_t at = name.rfind(suffix);
    if (at == std::string::npos || at == 0 || name.size() - at - suffix.size() != 16) return false;
    for (size_t i = at + suffix.size(); i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Follows symbolic links to the path of the file they name, which need not
// exist yet. False with errno set (ELOOP for a cycle).
bool Resolve(std::string path, std::string& resolved) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) return false;
            resolved = path;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved = path;
            return true;
        }
        char link[4096];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = '\0';
        path = link[0] == '/' ? std::string(link) : FolderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

void SyncFolder(const std::string& folder) {
    // Makes the rename itself durable; a filesystem that cannot sync
    // folders has nothing more to do.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace kvwin32 {

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::begin(const std::string& target, std::string& error, unsigned newFileMode) {
    discard();
    std::string resolved;
    if (target.empty() || !Resolve(Absolute(target), resolved)) {
        error = target + ": " + (target.empty() ? std::string("no file name") : Reason(errno));
        return false;
    }
    struct stat info {};
    m_targetExists = stat(resolved.c_str(), &info) == 0;
    if (m_targetExists) {
        if (!S_ISREG(info.st_mode)) {
            error = target + ": it is " + KindOf(info.st_mode) + ", not a file; it is left alone";
            return false;
        }
        if (info.st_nlink > 1) {
            error = target + ": it has " + std::to_string(info.st_nlink - 1) +
                    " other hard link(s), which a replacement would break; it is left alone (save under "
                    "another name)";
            return false;
        }
        if (access(resolved.c_str(), W_OK) != 0) {
            error = target + ": it is read-only: " + Reason(errno);
            return false;
        }
        m_mode = info.st_mode & 07777;
        m_uid = info.st_uid;
        m_gid = info.st_gid;
    }
    m_target = resolved;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string random = RandomHex();
        m_temporary = resolved + TemporarySuffix(getpid()) + random;
        {
            const std::lock_guard<std::mutex> lock(journalMutex);
            // Noted before it exists: a kill at any later point leaves a note.
            if (!journalFolder.empty()) {
                m_journalEntry = journalFolder + "/replacing-" + random;
                if (symlink(m_temporary.c_str(), m_journalEntry.c_str()) != 0) m_journalEntry.clear();
            }
        }
        // A new file only: never one planted at this name, nor a link.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      m_targetExists ? 0600 : newFileMode);
        if (m_fd >= 0) return true;
        const int openError = errno;
        if (!m_journalEntry.empty()) unlink(m_journalEntry.c_str());
        m_journalEntry.clear();
        m_temporary.clear();
        if (openError != EEXIST) {
            error = target + ": cannot create a file beside it in " + FolderOf(resolved) + ": " +
                    Reason(openError);
            m_target.clear();
            return false;
        }
    }
    error = target + ": cannot create a file beside it: every name tried exists";
    m_target.clear();
    return false;
}

bool FileReplacement::commit(std::string& error) {
    if (m_fd < 0) {
        error = m_target + ": nothing to save";
        return false;
    }
    auto fail = [&](const std::string& what, int code) {
        error = m_target + ": " + what + ": " + Reason(code);
        discard();
        return false;
    };
    if (m_targetExists) {
        // The owner first: changing it clears the set-id bits the mode restores.
        if ((m_uid != geteuid() || m_gid != getegid()) && fchown(m_fd, m_uid, m_gid) != 0)
            (void)fchown(m_fd, static_cast<uid_t>(-1), m_gid);
        if (fchmod(m_fd, m_mode) != 0) return fail("cannot give the new file the mode of the old one", errno);
    }
    if (::fsync(m_fd) != 0) return fail("cannot write the file", errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return fail("cannot write the file", errno);
    // What became of the target while the new file was written: a node put
    // there meanwhile is left alone too.
    struct stat info {};
    if (lstat(m_target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = m_target + ": it is now " + KindOf(info.st_mode) + ", not a file; it is left alone";
        discard();
        return false;
    }
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return fail("cannot replace the file", errno);
    m_temporary.clear();
    SyncFolder(FolderOf(m_target));
    discard();
    return true;
}

void FileReplacement::discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty()) unlink(m_temporary.c_str());
    m_temporary.clear();
    if (!m_journalEntry.empty()) unlink(m_journalEntry.c_str());
    m_journalEntry.clear();
}

void SetReplacementJournal(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(journalMutex);
    journalFolder = folder;
}

void RemoveNotedTemporaryFiles(const std::string& journal, long pid) {
    DIR* dir = opendir(journal.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string note = journal + "/" + entry->d_name;
        if (std::strncmp(entry->d_name, "replacing-", 10) != 0) continue;
        char target[4096];
        const ssize_t n = readlink(note.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        // Only a regular file of ours under the name that process gave it:
        // a note never makes this remove anything else.
        struct stat info {};
        if (IsTemporaryName(NameOf(target), pid) && lstat(target, &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid())
            unlink(target);
    }
    closedir(dir);
}

} // namespace kvwin32
