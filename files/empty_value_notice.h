// A line whose value is too long for its column is written with the value empty (a cut number
// would be another number). The run still ends with its summary, but the user has to hear which
// document to correct: the export is not what it should be.
#pragma once

#include <cstddef>

#include "collect/collections.h"

namespace zolt {

// Appends to text (size bytes, a terminated text, normally the summary) the incomplete-export
// notice naming the first document with such a line and telling how many lines there are, and
// returns true; leaves text as it is and returns false when every line has its value.
bool AppendEmptyValueNotice(char* text, std::size_t size, const RecArray& invoiceLines);

}  // namespace zolt
