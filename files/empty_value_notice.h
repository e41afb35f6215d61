// A line whose value is too long for its column is written with the value empty (a cut number
// would be another number). The run still ends with its summary, but the user has to hear which
// document to correct: the export is not what it should be.
#pragma once

#include <cstddef>
#include <cstdint>

#include "collect/collections.h"

namespace zolt {

// The invoice lines whose value was left out, noted by the writer as it hands each kept line to
// the host: the lines are large and leave the cache as they are written, so no pass of its own
// goes over them again for the notice.
class EmptyValueTally {
 public:
  void Note(const KeptLineHead* line) {
    if (line->EmptyValueDocument == 0) return;
    if (first_ == nullptr) first_ = line;
    ++count_;
  }
  const KeptLineHead* First() const { return first_; }
  int32_t Count() const { return count_; }

 private:
  const KeptLineHead* first_ = nullptr;
  int32_t count_ = 0;
};

// Appends to text (size bytes, a terminated text, normally the summary) the incomplete-export
// notice naming the first document with such a line and telling how many lines there are, and
// returns true; leaves text as it is and returns false when every line had its value.
bool AppendEmptyValueNotice(char* text, std::size_t size, const EmptyValueTally& emptyValues);

}  // namespace zolt
