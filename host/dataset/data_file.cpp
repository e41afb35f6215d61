// Reading a data set file (see data_file.h).
#include "host/dataset/data_file.h"

#include <filesystem>
#include <system_error>

#include "host/platform/host_os.h"

namespace torvel {
namespace {

std::filesystem::path PathOf(const char* utf8Path) {
  const std::string name(utf8Path);
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

std::FILE* OpenDataFile(const char* utf8Path, uint64_t* size, std::string* error) {
  *size = 0;
  const std::filesystem::path path = PathOf(utf8Path);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *error = std::string("--data: '") + utf8Path + "' is a folder, not a data set file";
    return nullptr;
  }
  std::FILE* file = os::OpenForReading(path);
  if (!file) {
    *error = std::string("--data: cannot open '") + utf8Path + "'";
    return nullptr;
  }
  if (std::filesystem::is_regular_file(path, ec)) {
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (!ec) *size = bytes;
  }
  return file;
}

void LineAndColumn(const char* utf8Path, std::size_t offset, std::size_t* line,
                   std::size_t* column) {
  *line = 1;
  *column = 1;
  std::FILE* file = os::OpenForReading(PathOf(utf8Path));
  if (!file) return;
  char buffer[64 * 1024];
  std::size_t done = 0;
  while (done < offset) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    if (n == 0) break;
    for (std::size_t i = 0; i < n && done < offset; ++i, ++done) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      if (c == '\n') {
        ++*line;
        *column = 1;
      } else if ((c & 0xC0) != 0x80) {
        ++*column;  // continuation bytes belong to the character before
      }
    }
  }
  std::fclose(file);
}

DataFileStream::DataFileStream(std::FILE* file, LoadProgress* progress)
    : file_(file), progress_(progress) {
  buffer_[0] = '\0';
  Refill();
  if (filled_ >= 3 && static_cast<unsigned char>(buffer_[0]) == 0xEF &&
      static_cast<unsigned char>(buffer_[1]) == 0xBB && static_cast<unsigned char>(buffer_[2]) == 0xBF)
    for (int i = 0; i < 3; ++i) Take();
}

// Keeps the reader's view of the bytes: the last byte of a buffer is the current one until it
// is taken; at the end a NUL stands after the last byte, which the reader takes for the end.
void DataFileStream::Refill() {
  if (atEnd_) return;
  consumed_ += filled_;
  filled_ = std::fread(buffer_, 1, kBufferSize, file_);
  read_ += filled_;
  current_ = buffer_;
  last_ = buffer_ + (filled_ > 0 ? filled_ - 1 : 0);
  if (filled_ < kBufferSize) {
    if (std::ferror(file_)) failed_ = true;
    buffer_[filled_] = '\0';
    if (filled_ > 0) ++last_;
    atEnd_ = true;
  }
  if (progress_) progress_->Update(read_);
}

}  // namespace torvel
