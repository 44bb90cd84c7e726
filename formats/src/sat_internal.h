#pragma once
// What the SAT readers share: the faceted reader hands a text with curved
// geometry to the reader of exact bodies.
#include "kvformats/sat.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvf::detail {

// Reads every body of the text, whose records start at recordsOffset, as an
// exact B-rep with the text of that body alone. False with result.error set
// when the text cannot be read.
bool readSatBreps(std::string_view text, const std::string& name, const SatHeader& header, size_t recordsOffset,
                  SatReadResult& result);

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

} // namespace kvf::detail
