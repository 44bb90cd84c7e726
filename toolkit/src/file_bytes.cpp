#include "kvtoolkit/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "kvtoolkit/parallel.h"

namespace kvt {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

FileBytes::~FileBytes() {
    if (m_map) munmap(m_map, m_size);
}

bool FileBytes::fail(Failure failure, int error) {
    m_failure = failure;
    m_error = error;
    return false;
}

bool FileBytes::load(const std::string& path, Hold hold) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return fail(Failure::Open, errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return fail(Failure::Read, errno);
    if (S_ISDIR(info.st_mode)) return fail(Failure::Read, EISDIR);
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        const size_t size = static_cast<size_t>(info.st_size);
        if (hold == Hold::Mapping) {
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
            if (map != MAP_FAILED) {
                m_map = map;
                m_data = static_cast<const char*>(map);
                m_size = size;
                return true;
            }
        } else {
            // Several reads at once: from the page cache the copy is bound by
            // memory bandwidth, and one thread does not reach it.
            m_copy.resize(size);
            char* const data = m_copy.data();
            std::atomic<int> error{0};
            forEachRange(size, rangesFor(size, size_t(16) << 20), [&](size_t at, size_t end, unsigned) {
                while (at < end) {
                    const ssize_t got =
                        ::pread(file.fd, data + at, std::min(end - at, size_t(1) << 30), off_t(at));
                    if (got < 0 && errno == EINTR) continue;
                    if (got <= 0) {
                        // Shortened while it was read: what was read is not the file.
                        int none = 0;
                        error.compare_exchange_strong(none, got < 0 ? errno : EIO);
                        return;
                    }
                    at += size_t(got);
                }
            });
            if (error) return fail(Failure::Read, error);
            m_data = data;
            m_size = size;
            return true;
        }
    }
    // Pipes, devices and files the kernel will not map: read to the end.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(Failure::Read, errno);
        if (got == 0) break;
        m_copy.append(buffer, static_cast<size_t>(got));
    }
    m_data = m_copy.empty() ? "" : m_copy.data();
    m_size = m_copy.size();
    return true;
}

} // namespace kvt
