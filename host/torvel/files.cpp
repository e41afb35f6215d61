// The host's file services: opening a file into a file reference, the streams a plug-in reads,
// writes, prints to and closes, and the log service that appends one line by name.
//
// Names resolve in the host's folder unless they are absolute; "\\" separates folders on every
// platform, as on Windows. Files are always opened in binary underneath, and text mode ("wt")
// is done here, so every platform stores a line feed as CR LF and reads CR LF back as a line feed.
//
// Every file operation (open, write, print, close, log append) goes through one counter, so a
// test can make the n-th operation fail, and through the per-file fault settings (failOpen,
// failWrite, failClose), which name a file by its base name, case-insensitively.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <emmintrin.h>

#include "contract/service_arguments.h"
#include "host/screen/codepage.h"
#include "host/screen/text_blocks.h"
#include "host/torvel/guarded_tail.h"
#include "host/platform/host_os.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"
#include "platform/platform.h"

using namespace zolt;

namespace {

// A stream as the host hands it to a plug-in. The plug-in sees only the pointer.
struct OpenStream {
  std::FILE* file;
  std::string baseName;  // lower case, for the fault settings
  bool textMode;
  bool reading;
  // Decided when the file is opened, so that a write or print does not look the name up:
  // the counts of writes and closes of this name, and whether the fault settings name it.
  int32_t* writes;
  int32_t* closes;
  bool writeFaultNamed;
  bool closeFaultNamed;
  // Writing streams: bytes taken and not yet written to the file (see StoreBytes).
  std::unique_ptr<char[]> pending;
  std::size_t pendingUsed;
};

// What the host keeps in the plug-in's file reference storage. It fills the whole size the
// contract reserves; its guarded tail is checked whenever the reference is used again.
constexpr uint32_t kFileRefMagic = 0x46524546;  // "FERF"
constexpr unsigned char kFileRefTailByte = 0xA5;
struct FileRefObject {
  uint32_t magic;
  OpenStream* stream;  // null when the file was not opened or the stream was handed over
  torvel::GuardedTail<kFileRefSize - 8, kFileRefTailByte> tail;
  FileRefObject(uint32_t m, OpenStream* s) : magic(m), stream(s) {}
  bool TailStands() const { return tail.Stands(); }
};
static_assert(sizeof(FileRefObject) == kFileRefSize, "a file reference uses all of its storage");

// One per-file fault setting: which file, and which of its opens, writes or closes.
struct FileFault {
  std::string baseName;  // lower case; empty = none
  int32_t nth = 0;
  bool Names(const std::string& name) const { return !baseName.empty() && baseName == name; }
};

// Where the process is to end as by a kill (--kill-at): the operation and its file.
enum class KillOperation { kNone, kOpen, kClose, kAppend };
struct KillPoint {
  KillOperation operation = KillOperation::kNone;
  FileFault at;
  int32_t seen = 0;  // such operations on that file so far
};

struct FileState {
  std::string home = ".";
  FileFault failOpen, failWrite, failClose;
  KillPoint killAt;
  int32_t failOpAt = 0;
  bool failOpPersist = false;
  std::map<std::string, int32_t> opensByName, writesByName, closesByName;
  std::set<OpenStream*> streams;  // open and not yet closed
  // The stream the last check found in streams, while it is there: a plug-in prints its lines to
  // one stream after another, so a check is as a rule a comparison. Cleared when it closes.
  OpenStream* lastChecked = nullptr;
  std::set<OpenStream*> unbound;  // returned by HostFileOpen, not yet given to FileRefInit
  int32_t ops = 0;
  int32_t failures = 0;
} g_files;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Counts one file operation and says whether the operation counter fails it.
bool NextOperationFails() {
  ++g_files.ops;
  if (g_files.failOpAt <= 0) return false;
  return g_files.failOpPersist ? g_files.ops >= g_files.failOpAt : g_files.ops == g_files.failOpAt;
}

// Counts one operation on a file, in *occurrences (its name's count); the operation fails if the
// counter or the file's own fault setting (when it names the file) says so. Inline: every
// printed line is such an operation.
inline bool OperationFails(const FileFault& fault, bool named, int32_t* occurrences) {
  bool fails = NextOperationFails();
  const int32_t occurrence = ++*occurrences;
  if (named && fault.nth == occurrence) fails = true;
  if (fails) ++g_files.failures;
  return fails;
}

bool OperationFails(const FileFault& fault, std::map<std::string, int32_t>& occurrences,
                    const std::string& baseName) {
  return OperationFails(fault, fault.Names(baseName), &occurrences[baseName]);
}

// "NAME" (the first occurrence) or "NAME:N" (the N-th).
bool ParseFault(const char* option, const char* text, bool needsCount, FileFault* fault,
                std::string* error) {
  *fault = FileFault{};
  if (!text) return true;
  std::string setting(text);
  std::size_t colon = setting.rfind(':');
  std::string name = colon == std::string::npos ? setting : setting.substr(0, colon);
  int32_t nth = 1;
  if (colon != std::string::npos) {
    std::string count = setting.substr(colon + 1);
    char* end = nullptr;
    long n = count.empty() ? 0 : std::strtol(count.c_str(), &end, 10);
    if (count.empty() || *end != 0 || n < 1 || n > 1000000) {
      *error = std::string(option) + ": '" + setting + "': N must be a whole number from 1";
      return false;
    }
    nth = static_cast<int32_t>(n);
  } else if (needsCount) {
    *error = std::string(option) + ": '" + setting + "' must be NAME:N (the N-th write fails)";
    return false;
  }
  if (name.empty() || name.find_first_of("/\\") != std::string::npos) {
    *error = std::string(option) + ": '" + setting + "': NAME must be a file's base name";
    return false;
  }
  fault->baseName = Lower(name);
  fault->nth = nth;
  return true;
}

// "open:NAME[:N]", "close:NAME[:N]" or "append:NAME[:N]".
bool ParseKillPoint(const char* text, KillPoint* point, std::string* error) {
  *point = KillPoint{};
  if (!text) return true;
  const std::string setting(text);
  const std::size_t colon = setting.find(':');
  const std::string operation = setting.substr(0, colon);
  point->operation = operation == "open"     ? KillOperation::kOpen
                     : operation == "close"  ? KillOperation::kClose
                     : operation == "append" ? KillOperation::kAppend
                                             : KillOperation::kNone;
  if (colon == std::string::npos || point->operation == KillOperation::kNone) {
    *error = "--kill-at: '" + setting + "' must be open:NAME[:N], close:NAME[:N] or append:NAME[:N]";
    return false;
  }
  return ParseFault("--kill-at", setting.c_str() + colon + 1, false, &point->at, error);
}

// Ends the process just before the operation when --kill-at names it.
void KillIfNamed(KillOperation operation, const std::string& baseName) {
  KillPoint& point = g_files.killAt;
  if (point.operation != operation || !point.at.Names(baseName)) return;
  if (++point.seen == point.at.nth) torvel::os::KillThisProcess();
}

std::string JoinPath(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + name;
}

bool IsFolder(const std::string& path) { return torvel::os::IsFolder(path); }

[[gnu::noinline]] OpenStream* LookUpStream(OpenStream* s, uint16_t ordinal) {
  if (!s || g_files.streams.count(s) == 0)
    torvel::ServiceFault(ordinal, "a stream the host did not hand out, or one already closed");
  g_files.lastChecked = s;
  return s;
}

inline OpenStream* CheckedStream(HostStream* stream, uint16_t ordinal) {
  auto* s = reinterpret_cast<OpenStream*>(stream);
  if (s && s == g_files.lastChecked) return s;
  return LookUpStream(s, ordinal);
}

// Takes a stream out of the open ones (before it is closed).
void ForgetStream(OpenStream* s) {
  g_files.streams.erase(s);
  g_files.unbound.erase(s);
  if (g_files.lastChecked == s) g_files.lastChecked = nullptr;
}

FileRefObject* CheckedRef(HostFileRef* ref, uint16_t ordinal) {
  auto* r = reinterpret_cast<FileRefObject*>(ref);
  if (!r || r->magic != kFileRefMagic)
    torvel::ServiceFault(ordinal, "a file reference that FileRefInit did not build");
  if (!r->TailStands()) torvel::ServiceFault(ordinal, "the file reference's storage was overwritten");
  return r;
}

// What a writing stream has taken and not yet handed to the file: the stream keeps a buffer of
// its own, so that a printed line is a copy into memory and the file gets blocks of this size
// (the C library's own buffer of a few KiB would make a system call for every few lines).
constexpr std::size_t kPendingSize = 64 * 1024;

// Hands the pending bytes to the file; false when the file did not take all of them.
bool FlushPending(OpenStream* s) {
  const std::size_t used = s->pendingUsed;
  s->pendingUsed = 0;
  return used == 0 || std::fwrite(s->pending.get(), 1, used, s->file) == used;
}

// Copies bytes into the pending buffer, handing it to the file whenever it is full; false when
// the file did not take a full buffer.
bool PutBytes(OpenStream* s, const char* from, std::size_t length) {
  while (length > 0) {
    if (s->pendingUsed == kPendingSize && !FlushPending(s)) return false;
    const std::size_t part = std::min(length, kPendingSize - s->pendingUsed);
    std::memcpy(s->pending.get() + s->pendingUsed, from, part);
    s->pendingUsed += part;
    from += part;
    length -= part;
  }
  return true;
}

// Copies n bytes: a printed line is some tens of bytes, for which the C library's general copy
// spends more on choosing its way than on copying. Sixteen at a time, the last sixteen ending at
// n (SSE2, which every processor that runs this host has; only this function is built for it).
__attribute__((target("sse2"))) void CopyLine(char* to, const char* from, std::size_t n) {
  if (n < 16) {
    std::memcpy(to, from, n);
    return;
  }
  for (std::size_t i = 0; i + 16 < n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16)));
}

// StoreText's way for bytes with more than one line feed, or none, or more than fits.
bool StoreTextInPieces(OpenStream* s, const char* bytes, std::size_t n, const char* firstFeed) {
  const char* const end = bytes + n;
  for (const char* feed = firstFeed;;) {
    if (!PutBytes(s, bytes, std::size_t((feed ? feed : end) - bytes))) return false;
    if (!feed) return true;
    if (!PutBytes(s, "\r\n", 2)) return false;
    bytes = feed + 1;
    feed = static_cast<const char*>(std::memchr(bytes, '\n', std::size_t(end - bytes)));
  }
}

// Text mode: stores each line feed as carriage return and line feed. firstFeed is the first line
// feed of the n bytes, or null when they have none.
inline bool StoreText(OpenStream* s, const char* bytes, std::size_t n, const char* firstFeed) {
  // A printed line, with one line feed at its end, that fits: copied whole, CR LF after it.
  if (n > 0 && firstFeed == bytes + n - 1 && kPendingSize - s->pendingUsed >= n + 1) {
    char* at = s->pending.get() + s->pendingUsed;
    CopyLine(at, bytes, n - 1);
    at[n - 1] = '\r';
    at[n] = '\n';
    s->pendingUsed += n + 1;
    return true;
  }
  return StoreTextInPieces(s, bytes, n, firstFeed);
}

// The usual print into a text mode stream, in one pass: the text is copied into the pending
// buffer sixteen bytes at a time as it is searched for its terminator and its line feeds
// (text_blocks.h; the first block is read where the text starts, when that block lies within one
// page, the others where text_blocks.h reads them). Takes a text without a line feed, or with its
// one line feed at its end, which is stored as CR LF, and returns its length. Returns -1, having
// taken nothing, for any other text, or when the room left in the buffer might not hold the text:
// StoreText's way then takes it, with the same bytes in the file. Copies may go up to sixteen bytes
// past the stored ones, which the next print stores over.
TORVEL_READS_BLOCKS inline int32_t StoreLineInOnePass(OpenStream* s, const char* text) {
  namespace tb = torvel::text_blocks;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(text);
  const std::size_t room = kPendingSize - s->pendingUsed;
  if (room < tb::kBlock + 1 || !tb::WithinOnePage(text, tb::kBlock)) return -1;
  char* const at = s->pending.get() + s->pendingUsed;
  // A block read from up to here has its copy, and a CR LF for a line feed in it, within the room.
  const std::uintptr_t lastBlock = start + room - (tb::kBlock + 1);
  const __m128i feeds = _mm_set1_epi8('\n');
  const char* block = text;
  const char* next = tb::BlockOf(text) + tb::kBlock;
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  unsigned found;
  for (;;) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + (block - text)), bytes);
    // A byte is the terminator or a line feed exactly when it or its difference from a line feed
    // is zero.
    found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
        _mm_min_epu8(bytes, _mm_xor_si128(bytes, feeds)), _mm_setzero_si128())));
    if (found) break;
    if (reinterpret_cast<std::uintptr_t>(next) > lastBlock) return -1;
    block = next;
    bytes = tb::ReadBlock(next);
    next += tb::kBlock;
  }
  const std::size_t n = std::size_t(block - text) + static_cast<unsigned>(__builtin_ctz(found));
  if (text[n] == 0) {  // the terminator first: no line feed
    s->pendingUsed += n;
    return static_cast<int32_t>(n);
  }
  // A line feed first: the line's end only when the terminator follows it.
  if (text[n + 1] != 0) return -1;
  at[n] = '\r';
  at[n + 1] = '\n';
  s->pendingUsed += n + 2;
  return static_cast<int32_t>(n + 1);
}

// Writes bytes as the stream's mode stores them; true when all of them were stored (a write
// error of the file shows at the write that hands a full buffer over, or at the close).
bool StoreBytes(OpenStream* s, const char* bytes, std::size_t n) {
  if (!s->textMode) return PutBytes(s, bytes, n);
  return StoreText(s, bytes, n, static_cast<const char*>(std::memchr(bytes, '\n', n)));
}

// Ends the stream: pending bytes to the file, then the file closed (also when they could not be
// written, as fclose does). False when either failed.
bool CloseStream(OpenStream* s) {
  const bool flushed = s->reading || FlushPending(s);
  const bool closed = std::fclose(s->file) == 0;
  delete s;
  return flushed && closed;
}

void CloseAll() {
  for (OpenStream* s : g_files.streams) CloseStream(s);
}

}  // namespace

namespace torvel {

bool ConfigureFiles(const TorvelSetup& setup, std::string* error) {
  CloseAll();
  g_files = FileState{};
  const std::string current = torvel::os::CurrentFolder();
  if (setup.home) {
    if (!IsFolder(setup.home)) {
      *error = std::string("--home: '") + setup.home + "' is not a folder";
      return false;
    }
    // Taken as a full path now, once: the host program changes into its folder afterwards, and a
    // relative name would then be taken a second time from there.
    g_files.home = torvel::os::IsAbsolutePath(setup.home) ? std::string(setup.home) : JoinPath(current, setup.home);
  } else {
    g_files.home = current;
  }
  if (!ParseFault("--fail-open", setup.failOpen, false, &g_files.failOpen, error)) return false;
  if (!ParseFault("--fail-write", setup.failWrite, true, &g_files.failWrite, error)) return false;
  if (!ParseFault("--fail-close", setup.failClose, false, &g_files.failClose, error)) return false;
  if (!ParseKillPoint(setup.killAt, &g_files.killAt, error)) return false;
  if (setup.failFileOpAt < 0) {
    *error = "--fail-file-op: must be a whole number from 1";
    return false;
  }
  g_files.failOpAt = setup.failFileOpAt;
  g_files.failOpPersist = setup.failFileOpPersist != 0;
  return true;
}

void FileStats(TorvelStats* stats) {
  stats->fileOps = g_files.ops;
  stats->fileFailures = g_files.failures;
  stats->openStreams = static_cast<int32_t>(g_files.streams.size());
}

const std::string& HomeFolder() { return g_files.home; }

std::string ResolveHostPath(const char* name) {
  const std::string path = torvel::os::HostNameToPath(name ? name : "");
  return torvel::os::IsAbsolutePath(path) ? path : JoinPath(g_files.home, path);
}

}  // namespace torvel

// ---- File references ---------------------------------------------------------------------------

namespace {

// HostFileOpen past its argument checks.
OpenStream* OpenNamedStream(const char* name, const char* mode) {
  std::string m(mode);
  const char* native = nullptr;
  bool text = false, reading = false;
  if (m == "rb") native = "rb", reading = true;
  else if (m == "r" || m == "rt") native = "rb", reading = true, text = true;
  else if (m == "wb") native = "wb";
  else if (m == "w" || m == "wt") native = "wb", text = true;
  else if (m == "ab") native = "ab";
  else if (m == "a" || m == "at") native = "ab", text = true;
  else torvel::ServiceFault(zolt::kOrdinal_HostFileOpen,
      ("mode '" + m + "' is not provided (r, rb, rt, w, wb, wt, a, ab, at)").c_str());

  std::string path = torvel::ResolveHostPath(name);
  std::string base = Lower(BaseName(path));
  KillIfNamed(KillOperation::kOpen, base);
  if (OperationFails(g_files.failOpen, g_files.opensByName, base)) return nullptr;
  // A folder is not a file, on any platform.
  if (IsFolder(path)) return nullptr;
  // A map's entries stay where they are while it grows, and the counts live until the next
  // configuration, which closes every stream first.
  auto stream = std::unique_ptr<OpenStream>(new OpenStream{
      nullptr, base, text, reading, &g_files.writesByName[base], &g_files.closesByName[base],
      g_files.failWrite.Names(base), g_files.failClose.Names(base),
      reading ? nullptr : std::make_unique<char[]>(kPendingSize), 0});
  try {
    g_files.streams.insert(stream.get());
    g_files.unbound.insert(stream.get());
  } catch (const std::bad_alloc&) {
    ForgetStream(stream.get());
    throw;
  }
  // Opened last, so that nothing can fail after the file is there.
  stream->file = torvel::os::OpenFile(path, native);
  if (!stream->file) {
    ForgetStream(stream.get());
    return nullptr;
  }
  // The stream's own buffer does the buffering; the file writes what it is handed at once.
  if (!reading) std::setvbuf(stream->file, nullptr, _IONBF, 0);
  return stream.release();
}

}  // namespace

// The fixed arguments 64, 0, -1, 0, 0, 0, 0 are what the plug-in always passes (sharing mode,
// flags, no template handle ...); the reference host insists on them so a call that drifted is
// caught, and gives them no further meaning.
extern "C" void* ZOLT_CDECL Torvel_HostFileOpen(HostFileRef* ref, const char* name,
                                                const char* mode, int32_t share, int32_t flags,
                                                int32_t templateHandle, int32_t a, int32_t b,
                                                int32_t c, int32_t d) {
  if (!ref) torvel::ServiceFault(zolt::kOrdinal_HostFileOpen, "no file reference given");
  if (!name || !mode) torvel::ServiceFault(zolt::kOrdinal_HostFileOpen,
      "no file name or mode given");
  if (share != zolt::kFileOpenShare || flags != zolt::kFileOpenFlags ||
      templateHandle != zolt::kFileOpenNoTemplate || a != 0 || b != 0 || c != 0 || d != 0)
    torvel::ServiceFault(zolt::kOrdinal_HostFileOpen,
        "the fixed arguments must be 64, 0, -1, 0, 0, 0, 0");

  try {
    return OpenNamedStream(name, mode);
  } catch (const std::bad_alloc&) {
    // The host's own bookkeeping found no memory (a large export can take all of a 32-bit
    // process's): the open fails as the system's does when it has none, rather than throwing
    // through a C caller.
    return nullptr;
  }
}

extern "C" void ZOLT_CDECL Torvel_FileRefInit(HostFileRef* ref, void* handle) {
  if (!ref) torvel::ServiceFault(zolt::kOrdinal_FileRefInit, "no file reference given");
  auto* stream = static_cast<OpenStream*>(handle);
  if (stream && g_files.unbound.erase(stream) == 0)
    torvel::ServiceFault(zolt::kOrdinal_FileRefInit,
        "a handle HostFileOpen did not return, or one already bound");
  auto* r = reinterpret_cast<FileRefObject*>(ref);
  *r = FileRefObject{kFileRefMagic, stream};
}

extern "C" HostStream* ZOLT_CDECL Torvel_FileRefRelease(HostFileRef* ref) {
  FileRefObject* r = CheckedRef(ref, zolt::kOrdinal_FileRefRelease);
  OpenStream* stream = r->stream;
  r->stream = nullptr;
  return reinterpret_cast<HostStream*>(stream);
}

// A reference that still holds its stream closes it, so nothing stays open behind the caller.
extern "C" void ZOLT_CDECL Torvel_FileRefDestroy(HostFileRef* ref) {
  FileRefObject* r = CheckedRef(ref, zolt::kOrdinal_FileRefDestroy);
  if (r->stream) {
    ForgetStream(r->stream);
    CloseStream(r->stream);
  }
  *r = FileRefObject{0, nullptr};
}

// ---- Streams -------------------------------------------------------------------------------------

extern "C" uint32_t ZOLT_CDECL Torvel_HostFileRead(void* buffer, uint32_t size, uint32_t count,
                                                   HostStream* stream) {
  OpenStream* s = CheckedStream(stream, zolt::kOrdinal_HostFileRead);
  if (!s->reading) return 0;
  if (size == 0 || count == 0) return 0;
  if (!s->textMode) return static_cast<uint32_t>(std::fread(buffer, size, count, s->file));
  // Text mode: CR LF reads back as LF, byte by byte so that whole items are counted as fread does.
  const uint64_t wanted = uint64_t(size) * count;
  auto* out = static_cast<char*>(buffer);
  uint64_t got = 0;
  while (got < wanted) {
    int ch = std::fgetc(s->file);
    if (ch == EOF) break;
    if (ch == '\r') {
      int next = std::fgetc(s->file);
      if (next == '\n') ch = '\n';
      else if (next != EOF) std::ungetc(next, s->file);
    }
    out[got++] = static_cast<char>(ch);
  }
  return static_cast<uint32_t>(got / size);
}

extern "C" uint32_t ZOLT_CDECL Torvel_HostFileWrite(const void* buffer, uint32_t size,
                                                    uint32_t count, HostStream* stream) {
  OpenStream* s = CheckedStream(stream, zolt::kOrdinal_HostFileWrite);
  if (OperationFails(g_files.failWrite, s->writeFaultNamed, s->writes)) return 0;
  if (s->reading || size == 0 || count == 0) return 0;
  const uint64_t n = uint64_t(size) * count;
  if (n > 0x7FFFFFFF) return 0;
  if (!StoreBytes(s, static_cast<const char*>(buffer), static_cast<std::size_t>(n))) return 0;
  return count;
}

namespace {

// A "%s" print's text as StoreLineInOnePass does not take it: measured to its first line feed,
// and stored by the stream's mode.
[[gnu::noinline]] int32_t PrintText(OpenStream* s, const char* text) {
  // One pass to the first line feed: a line that ends with it is not measured a second time.
  const char* const feed = std::strchr(text, '\n');
  const std::size_t length = feed && feed[1] == 0 ? std::size_t(feed - text) + 1 : std::strlen(text);
  const bool stored = s->textMode ? StoreText(s, text, length, feed) : PutBytes(s, text, length);
  if (!stored) return -1;
  return static_cast<int32_t>(length);
}

// Any other format: formatted as the C library formats it, then stored by the stream's mode.
[[gnu::noinline]] int32_t PrintFormatted(OpenStream* s, const char* format, va_list args) {
  std::string text;
  if (!torvel::FormatToString(format, args, &text)) return -1;
  if (!StoreBytes(s, text.data(), text.size())) return -1;
  return static_cast<int32_t>(text.size());
}

}  // namespace

// The plug-in prints every line it writes, with the format "%s": that print is taken in one pass
// where it can be (StoreLineInOnePass), and everything else is out of its way.
extern "C" __attribute__((target("sse2"))) int32_t ZOLT_CDECL Torvel_HostFilePrintf(
    HostStream* stream, const char* format, ...) {
  OpenStream* s = CheckedStream(stream, zolt::kOrdinal_HostFilePrintf);
  if (!format) torvel::ServiceFault(zolt::kOrdinal_HostFilePrintf, "no format given");
  if (OperationFails(g_files.failWrite, s->writeFaultNamed, s->writes)) return -1;
  if (s->reading) return -1;
  va_list args;
  va_start(args, format);
  if (format[0] == '%' && format[1] == 's' && format[2] == 0) {
    // The text needs no formatting.
    const char* text = va_arg(args, const char*);
    va_end(args);
    if (!text) text = "(null)";
    if (s->textMode)
      if (const int32_t stored = StoreLineInOnePass(s, text); stored >= 0) return stored;
    return PrintText(s, text);
  }
  const int32_t printed = PrintFormatted(s, format, args);
  va_end(args);
  return printed;
}

// A close that fails still ends the stream (as fclose does); only the result tells.
extern "C" int32_t ZOLT_CDECL Torvel_HostFileClose(HostStream* stream) {
  OpenStream* s = CheckedStream(stream, zolt::kOrdinal_HostFileClose);
  KillIfNamed(KillOperation::kClose, s->baseName);
  bool fails = OperationFails(g_files.failClose, s->closeFaultNamed, s->closes);
  ForgetStream(s);
  const bool closed = CloseStream(s);
  return fails || !closed ? EOF : 0;
}

// ---- Log -----------------------------------------------------------------------------------------

// Appends the line and CR LF; 1 when the line was stored, 0 when not. One append is one file
// operation, and counts as a write to that file for failWrite. Every line is a message the
// plug-in tells its user; one that cannot be stored is told on the host program's standard error,
// since the plug-in does not look at the result.
extern "C" int32_t ZOLT_CDECL Torvel_HostAppendLog(const char* fileName, const char* line) {
  if (!fileName || !line) torvel::ServiceFault(zolt::kOrdinal_HostAppendLog,
      "no file name or line given");
  const bool summary = torvel::NoteLoggedLine(line);
  std::string path = torvel::ResolveHostPath(fileName);
  KillIfNamed(KillOperation::kAppend, Lower(BaseName(path)));
  const std::string shownName = torvel::codepage::Cp1250ToUtf8(fileName);
  if (OperationFails(g_files.failWrite, g_files.writesByName, Lower(BaseName(path)))) {
    torvel::NoteFailedAppend(shownName, "a planted fault", summary);
    return 0;
  }
  if (IsFolder(path)) {
    torvel::NoteFailedAppend(shownName, "it is a folder", summary);
    return 0;
  }
  const std::string why = torvel::os::AppendWhole(path, std::string(line) + "\r\n");
  if (!why.empty()) {
    torvel::NoteFailedAppend(shownName, why, summary);
    return 0;
  }
  return 1;
}
