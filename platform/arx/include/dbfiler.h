#pragma once
// The DXF filer that objects read their fields from and write them to. A
// reading filer walks the group-code/value pairs of one record; a writing
// filer appends pairs to the output in the file's version.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dbmain.h"

// One group: its code and its value line as read, without the line break.
// Tags of a file lie in one array, tag i on lines 2i + 1 and 2i + 2.
struct AcDbDxfTag {
    int code = 0;
    std::string_view value;
};

class ACAD_API AcDbDxfFiler {
  public:
    enum Version { kR12 = 1009, kR2000 = 1015, kR2004 = 1018, kR2007 = 1021, kR2010 = 1024 };

    // Reading: the tags of one record, the leading "0 TYPE" excluded.
    AcDbDxfFiler(const AcDbDxfTag* tags, size_t count, Version version)
        : m_tags(tags), m_count(count), m_version(version) {}
    // Writing: pairs go to out.
    AcDbDxfFiler(std::string& out, Version version) : m_out(&out), m_version(version) {}

    // Where a writing filer hands large blocks (a file): they are passed on
    // as they are instead of being copied into out first.
    class Sink {
      public:
        virtual ~Sink() = default;
        // Writes out's pending text, then bytes, and empties out.
        virtual void write(std::string& out, std::string_view bytes) = 0;
    };
    AcDbDxfFiler(std::string& out, Version version, Sink* sink)
        : m_out(&out), m_sink(sink), m_version(version) {}

    Version version() const { return m_version; }
    bool isReading() const { return m_out == nullptr; }

    size_t size() const { return m_count; }
    const AcDbDxfTag& at(size_t i) const { return m_tags[i]; }
    const AcDbDxfTag* begin() const { return m_tags; }
    const AcDbDxfTag* end() const { return m_tags + m_count; }

    static double toDouble(std::string_view value);
    static long toInt(std::string_view value);
    // The value without the blanks around it and the '\r' of a CR LF line end.
    static std::string_view trimmed(std::string_view value);
    // The number a group of the record holds. A value that is not a number
    // marks the record bad (the first such group is kept for the message)
    // and reads as 0.
    double readDouble(const AcDbDxfTag& tag) const;
    long readInt(const AcDbDxfTag& tag) const;
    const AcDbDxfTag* badTag() const { return m_badTag; }
    // Text of the file's code page (ANSI_1252 before R2007, UTF-8 after),
    // with \U+XXXX escapes resolved.
    std::wstring toText(std::string_view value) const;

    void writeString(int code, std::string_view value);
    void writeText(int code, const std::wstring& value);
    void writeInt(int code, long value);
    void writeDouble(int code, double value);
    void writeHandle(int code, AcDbHandle handle);
    // Writes code, code + 10 and code + 20.
    void writePoint(int code, const AcGePoint3d& point);
    // Subclass markers (group 100) exist from R13 on.
    void writeSubclass(const char* name);
    // Appends text already in DXF form (whole group lines).
    void writeRaw(std::string_view bytes);
    // An object that cannot write itself returns a failing status and may
    // say why here, so that the save names the reason.
    void setError(std::string why) { m_error = std::move(why); }
    const std::string& error() const { return m_error; }

  private:
    const AcDbDxfTag* m_tags = nullptr;
    mutable const AcDbDxfTag* m_badTag = nullptr;
    size_t m_count = 0;
    std::string* m_out = nullptr;
    Sink* m_sink = nullptr;
    Version m_version;
    std::string m_error;
};
