#pragma once
// What the SAT readers share: the faceted reader hands a text with curved
// geometry to the reader of exact bodies.
#include "kvformats/sat.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace kvf::detail {

// The tokens both readers take apart.
inline bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
}

// A number as SAT writes it, with an optional '+'; the whole token or false.
inline bool parseDouble(std::string_view token, double& value) {
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

template <class Int> bool parseInt(std::string_view token, Int& value) {
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

// The markers that end the records of a body.
inline bool isMarker(std::string_view token) {
    return token.substr(0, 16) == "End-of-ACIS-data" || token.substr(0, 15) == "End-of-ASM-data" ||
           token.substr(0, 26) == "Begin-of-ACIS-History-data";
}

// Reads every body of the text, whose records start at recordsOffset, as an
// exact B-rep with the text of that body alone. False with result.error set
// when the text cannot be read.
bool readSatBreps(std::string_view text, const std::string& name, const SatHeader& header,
                  size_t recordsOffset, SatReadResult& result);

struct SatPiece {
    std::string_view text;
    std::string name;
    SatHeader header;
    size_t recordsOffset = 0;
};

// The records of every piece in one text under the first piece's header,
// renumbered to follow each other. False with `error` set when a piece
// cannot be read.
bool joinSatBodies(const std::vector<SatPiece>& pieces, std::string& out, SatError& error);

// The piece's whole text with `matrix` (3 rows of 4) applied after each
// body's own transform.
bool transformSatBodies(const SatPiece& piece, const double* matrix, std::string& out, SatError& error);

} // namespace kvf::detail
