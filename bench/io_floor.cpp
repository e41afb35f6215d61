// The I/O floor of an export: writes the bytes of the six export files of one run, each file
// with a single write, and prints how long that takes. Whatever the export spends beyond this is
// work the export does, not work the system does for it.
//
//   io_floor SOURCE_FOLDER TARGET_FOLDER [REPEATS]
//
// The files are read into memory first (not timed). Each repeat creates and truncates the six
// files in TARGET_FOLDER, writes each with one write() and closes it, as the export does, without
// syncing. Then the machine's memory bandwidth beside it: a copy of a block of 256 MiB (far past
// the caches) into another, already touched, best of three. Prints one line:
// "io_floor bytes=N files=6 repeats=R min_s=... median_s=... samples_s=a,b,... memcpy_gb_s=..."
// (the bandwidth counts the bytes copied once, in decimal GB per second).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const kFiles[] = {"PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT",
                              "FAKT_POZ.TXT", "STANY.TXT",    "INFO.TXT"};

bool ReadWhole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// One write call per file; a second call only if the system wrote part of it.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += size_t(n);
  }
  return ::close(fd) == 0;
}

// Bytes per second of memcpy between two blocks that do not fit in any cache.
double MemcpyBandwidth() {
  const size_t size = size_t(256) << 20;
  std::vector<char> from(size, 1), to(size, 0);
  double best = 0;
  for (int r = 0; r < 3; ++r) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), size);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read a byte back so that the copy cannot be left out.
    if (to[size / 2 + size_t(r)] != 1) return 0;
    best = std::max(best, double(size) / s);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: io_floor SOURCE_FOLDER TARGET_FOLDER [REPEATS]\n");
    return 2;
  }
  const std::string source = argv[1], target = argv[2];
  const int repeats = argc == 4 ? std::atoi(argv[3]) : 5;
  if (repeats < 1) {
    std::fprintf(stderr, "io_floor: REPEATS must be at least 1\n");
    return 2;
  }
  std::vector<std::string> contents;
  long long total = 0;
  for (const char* name : kFiles) {
    contents.emplace_back();
    if (!ReadWhole(source + "/" + name, &contents.back())) {
      std::fprintf(stderr, "io_floor: cannot read %s/%s\n", source.c_str(), name);
      return 1;
    }
    total += static_cast<long long>(contents.back().size());
  }
  std::vector<double> seconds;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < contents.size(); ++i) {
      if (!WriteWhole(target + "/" + kFiles[i], contents[i])) {
        std::fprintf(stderr, "io_floor: cannot write %s/%s\n", target.c_str(), kFiles[i]);
        return 1;
      }
    }
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::string samples;
  for (double s : seconds) samples += (samples.empty() ? "" : ",") + std::to_string(s);
  std::sort(seconds.begin(), seconds.end());
  const double bandwidth = MemcpyBandwidth();
  std::printf("io_floor bytes=%lld files=6 repeats=%d min_s=%.6f median_s=%.6f samples_s=%s "
              "memcpy_gb_s=%.2f\n",
              total, repeats, seconds.front(), seconds[seconds.size() / 2], samples.c_str(),
              bandwidth / 1e9);
  return 0;
}
