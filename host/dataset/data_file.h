// A data set file read as a stream of bytes for the JSON reader (RapidJSON's input stream
// concept): buffered, with a leading UTF-8 byte order mark skipped, a read error kept rather
// than taken for the end of the file, and the load's progress told at every refill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/screen/load_progress.h"

namespace torvel {

// Opens a file named in UTF-8 for reading. Fails with "--data: ..." for a missing file or a
// folder; *size is the file's size (0 when it has none, as a pipe).
std::FILE* OpenDataFile(const char* utf8Path, uint64_t* size, std::string* error);

// Line and column (both from 1, the column in characters) of a byte offset of the file.
void LineAndColumn(const char* utf8Path, std::size_t offset, std::size_t* line,
                   std::size_t* column);

class DataFileStream {
 public:
  using Ch = char;

  DataFileStream(std::FILE* file, LoadProgress* progress);
  DataFileStream(const DataFileStream&) = delete;
  DataFileStream& operator=(const DataFileStream&) = delete;

  Ch Peek() const { return *current_; }
  Ch Take() {
    const Ch c = *current_;
    if (current_ < last_)
      ++current_;
    else
      Refill();
    return c;
  }
  std::size_t Tell() const { return consumed_ + std::size_t(current_ - buffer_); }

  // Writing is not part of an input stream; the reader never calls these.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

  bool ReadFailed() const { return failed_; }

 private:
  void Refill();

  static constexpr std::size_t kBufferSize = 64 * 1024;

  std::FILE* file_;
  LoadProgress* progress_;
  char buffer_[kBufferSize + 1];
  char* current_ = buffer_;
  char* last_ = buffer_;
  std::size_t filled_ = 0;
  std::size_t consumed_ = 0;  // bytes of the buffers before this one
  uint64_t read_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

}  // namespace torvel
