#pragma once
// ACIS SAT text: polyhedral bodies in and out.
//
// The reader takes the public SAT layout of ACIS 4.0 to 7.0 (records without or
// with the history field), of later Spatial releases (1300, 1600, 2100 ...: one
// more integer before the pattern pointer) and of Autodesk's ASM releases (20800,
// 21200, 21500, 21800 ...: an "asmheader" record first). It builds one
// kvf::Polyhedron per body record; lumps and shells of a body are merged. Where
// a body has a face on another surface than a plane or an edge on another
// curve than a straight line, every body of the text is read exactly instead
// (kvf::Brep: planes, cones, spheres, tori and B-spline surfaces; straight
// lines, ellipses and B-spline curves); a surface or curve that carries no
// B-spline data of its own (a purely procedural one) refuses the whole text
// with SatErrorKind::CurvedGeometry. Loops run as their coedges do (ACIS keeps the
// face on the left of a coedge seen from outside); the loop that bounds the
// most area comes first. The body's transform record is applied (a mirroring
// one turns the loops round); the header's units are reported, not applied. A
// body is `closed` unless it has a double-sided face or a coedge without
// partner.
//
// The writer writes faceted bodies in the 4.0 or 7.0 layout: one face per
// polyhedron face with its holes, edges and vertices shared between faces.
//
// Both run their linear stages in parallel chunks of the text.
#include "kvformats/brep.h"
#include "kvformats/polyhedron.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvf {

enum class SatErrorKind {
    None,
    FileAccess,     // missing, unreadable or unwritable file
    Truncated,      // the text ends inside the header or a record, or records are missing
    UnknownVersion, // the header names an ACIS version this reader does not know
    NotABody,       // the file holds no body, or a body without faces (wire or empty body)
    CurvedGeometry, // a face or edge of a body lies on a procedural surface or curve without B-spline data
    Malformed,      // anything else that breaks the format: bad tokens, pointers, topology
    InvalidBody,    // writer only: the polyhedron given cannot be written (bad indices, short loops)
};

struct SatError {
    SatErrorKind kind = SatErrorKind::None;
    std::string file;    // path or name of the text that was read or written
    size_t line = 0;     // 1-based line of the offending record or header line; 0 when none applies
    std::string message; // what was found and what was expected

    explicit operator bool() const { return kind != SatErrorKind::None; }
    // "file:line: message", the form the host prints.
    std::string describe() const;
};

const char* satErrorKindName(SatErrorKind kind);

struct SatHeader {
    int version = 0;         // 400, 700, 1600, 20800 ...
    long recordCount = 0;    // as declared; 0 when the writer did not count
    long bodyCount = 0;      // as declared (ASM files count the asmheader too)
    std::string product;     // "Cubit 10.2", "Open Design Alliance ACIS Builder" ...
    std::string acisVersion; // "ACIS 16.0.1 Linux", "ASM 223.0.1.1930 OSX" ...
    std::string date;        // as written; may be empty
    double unitsInMm = 1.0;  // millimetres per model unit (-1: not set by the writer)
    double resAbs = 1e-6;    // absolute resolution of the model
    double resNor = 1e-10;   // normal resolution of the model
};

struct SatReadResult {
    SatHeader header;
    std::vector<Polyhedron> bodies; // in the order of the body records; empty on error
    // A text with curved geometry gives exact bodies instead (and `bodies` is
    // empty): each body's B-rep, and the SAT text of that body alone (the
    // header, the records it reaches renumbered, the end marker), for a host
    // that keeps a body's text to write it back as read.
    std::vector<Brep> exactBodies;
    std::vector<std::string> exactTexts;
    SatError error;

    bool ok() const { return !error; }
};

struct SatReadOptions {
    unsigned threads = 0; // 0: one per hardware thread, at most 8
};

// Reads a SAT file.
SatReadResult readSatFile(const std::string& path, const SatReadOptions& options = {});
// Reads SAT text held in memory (for example decoded from a drawing). sourceName
// only serves the error messages.
SatReadResult readSatText(std::string_view text, const std::string& sourceName = "<SAT text>",
                          const SatReadOptions& options = {});

struct SatWriteOptions {
    int version = 700;      // 400 (no history field, no edge parameters) or 700
    double unitsInMm = 1.0; // written in the header's third line
    std::string product = "Kelvane ACIS Builder";
    unsigned threads = 0; // 0: one per hardware thread, at most 8
};

// One SAT text holding the bodies of every text given (whole SAT texts of one
// version, as SatReadResult::exactTexts keeps them), in order, with their
// records renumbered. A text that cannot be read or is of another version
// is refused with the error naming it.
SatError joinSatTexts(const std::vector<std::string_view>& texts, std::string& out);

// The text with `matrix` (3 rows of 4: a rotation, scale or reflection and a
// translation, applied to column vectors) applied after the transform of
// each of its bodies, every other record as it stands.
SatError transformSatText(std::string_view text, const double matrix[12], std::string& out);

// Writes the bodies to a SAT file. Every body must have at least one face, and
// every loop at least three vertices with no vertex repeated next to itself.
// A body with `closed` false is written with double-sided faces (a sheet).
SatError writeSatFile(const std::string& path, const std::vector<const Polyhedron*>& bodies,
                      const SatWriteOptions& options = {});
SatError writeSatFile(const std::string& path, const Polyhedron& body, const SatWriteOptions& options = {});
// The same text, returned in `text` (for embedding in a drawing).
SatError writeSatText(std::string& text, const std::vector<const Polyhedron*>& bodies,
                      const SatWriteOptions& options = {});
// The same text handed to `sink` in order, in pieces of whole lines, so that
// a consumer need not hold all of it: nothing reaches the sink when a body is
// refused.
SatError writeSatStream(const std::function<void(std::string_view)>& sink,
                        const std::vector<const Polyhedron*>& bodies, const SatWriteOptions& options = {});
// A SAT text written to a file as it stands (a body kept as read, or
// joinSatTexts' result); nothing is left behind when writing fails.
SatError writeSatTextFile(const std::string& path, std::string_view text);

} // namespace kvf
