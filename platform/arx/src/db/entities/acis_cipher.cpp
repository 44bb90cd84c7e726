#include "acis_cipher.h"

#include <array>
#include <cstring>
#include <vector>

#include "kvtoolkit/parallel.h"

namespace {

// AutoCAD's cipher, its own inverse: each character c becomes 159 - c for
// 'A' to '^' (so '^' stands for 'A'; the writer puts a space after it, which
// the reader drops), blanks stay, '@' and '_' swap, every other character is
// XORed with 0x5F.
constexpr std::array<char, 256> table() {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        int out = 0;
        if (c == ' ')
            out = ' ';
        else if (c == 0x40)
            out = '_';
        else if (c == 0x5F)
            out = '@';
        else if (c >= 0x41 && c <= 0x5E)
            out = 0x9F - c;
        else
            out = c ^ 0x5F;
        t[static_cast<size_t>(c)] = static_cast<char>(out);
    }
    return t;
}
constexpr std::array<char, 256> kCipher = table();

bool isSatGroup(const AcDbDxfTag& tag) {
    return tag.code == 1 || tag.code == 3;
}

// A piece of group 3 that begins with the space of an 'A' cut off at the end
// of the piece before it.
bool skipsFirst(const AcDbDxfTag* tag, const AcDbDxfTag* first) {
    if (tag->code != 3 || tag == first || tag->value.empty() || tag->value[0] != ' ') return false;
    const AcDbDxfTag& before = tag[-1];
    return isSatGroup(before) && !before.value.empty() && before.value.back() == '^';
}

size_t decodedSize(std::string_view value, bool skipFirst) {
    size_t size = value.size() - (skipFirst ? 1 : 0);
    const char* p = value.data();
    const char* const end = p + value.size();
    while ((p = static_cast<const char*>(std::memchr(p, '^', static_cast<size_t>(end - p)))) != nullptr) {
        if (p + 1 < end && p[1] == ' ') --size;
        ++p;
    }
    return size;
}

char* decodePiece(std::string_view value, bool skipFirst, char* out) {
    const size_t n = value.size();
    const unsigned char* in = reinterpret_cast<const unsigned char*>(value.data());
    for (size_t i = skipFirst ? 1 : 0; i < n; ++i) {
        const unsigned char c = in[i];
        *out++ = kCipher[c];
        if (c == '^' && i + 1 < n && in[i + 1] == ' ') ++i;
    }
    return out;
}

} // namespace

void acdbAcisDecode(const AcDbDxfFiler& filer, std::string& sat, short& modelerVersion) {
    sat.clear();
    // The subclass runs from its marker to the next marker.
    const AcDbDxfTag* begin = filer.begin();
    const AcDbDxfTag* const end = filer.end();
    while (begin < end && !(begin->code == 100 && begin->value == "AcDbModelerGeometry"))
        ++begin;
    if (begin == end) return; // R12-style records without subclass markers carry no ACIS data
    ++begin;
    const size_t count = static_cast<size_t>(end - begin);
    const unsigned parts = kvt::rangesFor(count, 1 << 15);
    struct Part {
        size_t begin, end;
        const AcDbDxfTag* marker; // the first subclass marker of the part, if any
        size_t bytes;
    };
    std::vector<Part> part(parts);
    for (unsigned k = 0; k < parts; ++k)
        part[k] = {count * k / parts, count * (k + 1) / parts, nullptr, 0};
    kvt::forEachRange(parts, parts, [&](size_t, size_t, unsigned k) {
        for (size_t i = part[k].begin; i < part[k].end; ++i)
            if (begin[i].code == 100) {
                part[k].marker = begin + i;
                break;
            }
    });
    const AcDbDxfTag* stop = end;
    for (const Part& p : part)
        if (p.marker) {
            stop = p.marker;
            break;
        }
    const AcDbDxfTag* firstLine = nullptr;
    for (const AcDbDxfTag* tag = begin; tag < stop; ++tag) {
        if (tag->code == 70) modelerVersion = static_cast<short>(AcDbDxfFiler::toInt(tag->value));
        if (tag->code == 1) {
            firstLine = tag;
            break;
        }
    }
    // Sizes, then each part decodes into its place.
    const size_t stopIndex = static_cast<size_t>(stop - begin);
    kvt::forEachRange(parts, parts, [&](size_t, size_t, unsigned k) {
        size_t bytes = 0;
        for (size_t i = part[k].begin; i < std::min(part[k].end, stopIndex); ++i) {
            const AcDbDxfTag* tag = begin + i;
            if (!isSatGroup(*tag)) continue;
            bytes += decodedSize(tag->value, skipsFirst(tag, begin));
            if (tag->code == 1 && firstLine && tag > firstLine) ++bytes;
        }
        part[k].bytes = bytes;
    });
    size_t total = 0;
    for (Part& p : part) {
        const size_t bytes = p.bytes;
        p.bytes = total; // from here on: where the part's text begins
        total += bytes;
    }
    if (total == 0) return;
    kvt::resizeForOverwrite(sat, total + 1);
    kvt::forEachRange(parts, parts, [&](size_t, size_t, unsigned k) {
        char* out = &sat[0] + part[k].bytes;
        for (size_t i = part[k].begin; i < std::min(part[k].end, stopIndex); ++i) {
            const AcDbDxfTag* tag = begin + i;
            if (!isSatGroup(*tag)) continue;
            if (tag->code == 1 && firstLine && tag > firstLine) *out++ = '\n';
            out = decodePiece(tag->value, skipsFirst(tag, begin), out);
        }
    });
    sat[total] = '\n';
}

namespace {

// Upper bound of the ciphered size of `bytes` of SAT text: every character
// doubled ('A'), a group-code line for every line and every 255 characters.
size_t encodedBound(size_t bytes) {
    return 6 * bytes + 64;
}

char* encodeLine(const unsigned char* in, size_t n, char* out) {
    *out++ = '1';
    *out++ = '\n';
    if (n <= 127) {
        // Even all of 'A' fits one piece.
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = in[i];
            *out++ = kCipher[c];
            if (c == 'A') *out++ = ' ';
        }
    } else {
        size_t piece = 0;
        auto put = [&](char c) {
            if (piece == 255) {
                std::memcpy(out, "\n3\n", 3);
                out += 3;
                piece = 0;
            }
            *out++ = c;
            ++piece;
        };
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = in[i];
            put(kCipher[c]);
            if (c == 'A') put(' ');
        }
    }
    *out++ = '\n';
    return out;
}

// The end of the line that holds position at, past its '\n' (or the end).
size_t lineEnd(std::string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
    return nl ? static_cast<size_t>(static_cast<const char*>(nl) - text.data()) + 1 : text.size();
}

} // namespace

AcDbAcisEncoder::AcDbAcisEncoder(AcDbDxfFiler& filer) : m_filer(filer) {
    // rangesFor never gives more ranges than threads.
    for (std::vector<kvt::PageArray<char>>& buffers : m_buffers)
        buffers = std::vector<kvt::PageArray<char>>(kvt::threadCount());
}

AcDbAcisEncoder::~AcDbAcisEncoder() {
    finishWriting();
}

void AcDbAcisEncoder::finishWriting() {
    if (!m_writingBusy) return;
    m_writingBusy = false;
    m_writing.wait();
}

void AcDbAcisEncoder::put(std::string_view sat) {
    constexpr size_t partBytes = size_t(4) << 20;
    const unsigned parts = kvt::rangesFor(sat.size(), 1 << 16);
    std::vector<size_t> cut(parts + 1);
    // Window after window of text, each cut into parts at line ends and
    // ciphered into one set of buffers while the other set is written out.
    // The buffers are kept from call to call so that only the first windows
    // touch fresh memory.
    for (size_t window = 0; window < sat.size(); m_set ^= 1) {
        std::vector<kvt::PageArray<char>>& buffers = m_buffers[m_set];
        std::vector<size_t>& used = m_used[m_set];
        const size_t windowEnd = lineEnd(sat, window + std::min(sat.size() - window, parts * partBytes) - 1);
        cut[0] = window;
        for (unsigned k = 1; k < parts; ++k)
            cut[k] = std::max(cut[k - 1], lineEnd(sat, window + (windowEnd - window) * k / parts));
        cut[parts] = windowEnd;
        // The set about to be filled may still be on its way out.
        if (m_writingSet == m_set) finishWriting();
        for (unsigned k = 0; k < parts; ++k) {
            buffers[k].clear();
            buffers[k].resize(encodedBound(cut[k + 1] - cut[k]));
        }
        used.assign(parts, 0);
        kvt::forEachRange(parts, parts, [&](size_t, size_t, unsigned k) {
            const size_t from = cut[k], to = cut[k + 1];
            char* const start = buffers[k].data();
            char* out = start;
            const unsigned char* text = reinterpret_cast<const unsigned char*>(sat.data());
            for (size_t line = from; line < to;) {
                const size_t next = lineEnd(sat, line);
                const size_t length = next - line - (text[next - 1] == '\n' ? 1 : 0);
                out = encodeLine(text + line, length, out);
                line = next;
            }
            used[k] = static_cast<size_t>(out - start);
        });
        finishWriting();
        m_writingSet = m_set;
        m_writingBusy = true;
        m_writing.run([this, &buffers, &used] {
            for (size_t k = 0; k < used.size(); ++k)
                if (used[k]) m_filer.writeRaw(std::string_view(buffers[k].data(), used[k]));
        });
        window = windowEnd;
    }
}

void acdbAcisEncode(std::string_view sat, AcDbDxfFiler& filer) {
    AcDbAcisEncoder(filer).put(sat);
}
