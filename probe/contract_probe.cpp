// A second compiler's view of the plug-in's binary contract. Built by clang for the MSVC ABI
// (i686-pc-windows-msvc, lld-link, no C run-time of its own), it declares the host's dialog base
// class the way an MSVC-built host declares it and the four entry points with its own types, and
// makes every call through those declarations. zolt-host loads it under --probe: it calls the
// entry points and the menu command through the probe, and TORVEL's dialog service hands the
// dialog object to it. Every call and its result go to the probe's log, one line each:
//   call <what> -> <result> [ok | FAIL <why>]
// Nothing here includes a header of the plug-in or the reference host: the point is to rely on
// nothing but the contract as a host written with another compiler would see it.

// ---- What the probe needs of Windows, declared here (no SDK headers) -----------------------------
extern "C" {
__declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) void* __stdcall CreateFileA(const char* name, unsigned long access,
                                                  unsigned long share, void* security,
                                                  unsigned long disposition,
                                                  unsigned long flags, void* templateFile);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* buffer, unsigned long size,
                                              unsigned long* written, void* overlapped);
int __cdecl wsprintfA(char* buffer, const char* format, ...);
}

namespace {
constexpr unsigned long kGenericWrite = 0x40000000, kShareRead = 1, kCreateAlways = 2;
void* const kInvalidHandle = reinterpret_cast<void*>(-1);
}  // namespace

// No C run-time: the few bytes functions the compiler may call on its own.
extern "C" void* __cdecl memset(void* to, int value, unsigned int size) {
  auto* p = static_cast<volatile unsigned char*>(to);
  while (size--) *p++ = static_cast<unsigned char>(value);
  return to;
}
extern "C" void* __cdecl memcpy(void* to, const void* from, unsigned int size) {
  auto* d = static_cast<volatile unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  while (size--) *d++ = *s++;
  return to;
}

// ---- The host's dialog base class, as an MSVC-built host declares it ---------------------------
// Entry 0 is the scalar deleting destructor (MSVC passes 1 for `delete`, 0 for an explicit
// destructor call), entry 1 the event handler, entries 2 to 34 the host's own methods. The object
// starts with the table pointer and one word of the host's.
class WDialogBase {
 public:
  virtual ~WDialogBase() = 0;
  virtual int OnDialogEvent(short item, short eventCode) = 0;
  virtual void* Method2() = 0;
  virtual void* Method3() = 0;
  virtual void* Method4() = 0;
  virtual void* Method5() = 0;
  virtual void* Method6() = 0;
  virtual void* Method7() = 0;
  virtual void* Method8() = 0;
  virtual void* Method9() = 0;
  virtual void* Method10() = 0;
  virtual void* Method11() = 0;
  virtual void* Method12() = 0;
  virtual void* Method13() = 0;
  virtual void* Method14() = 0;
  virtual void* Method15() = 0;
  virtual void* Method16() = 0;
  virtual void* Method17() = 0;
  virtual void* Method18() = 0;
  virtual void* Method19() = 0;
  virtual void* Method20() = 0;
  virtual void* Method21() = 0;
  virtual void* Method22() = 0;
  virtual void* Method23() = 0;
  virtual void* Method24() = 0;
  virtual void* Method25() = 0;
  virtual void* Method26() = 0;
  virtual void* Method27() = 0;
  virtual void* Method28() = 0;
  virtual void* Method29() = 0;
  virtual void* Method30() = 0;
  virtual void* Method31() = 0;
  virtual void* Method32() = 0;
  virtual void* Method33() = 0;
  virtual void* Method34() = 0;

  unsigned long hostWord;
};
static_assert(sizeof(WDialogBase) == 8, "the host's part of a dialog object is two words");

namespace {

// The host's methods by table entry, reached through pointers to members so that each call is a
// real virtual call through the object's table; and the host's ordinal of each.
using Method = void* (WDialogBase::*)();
struct HostMethod {
  int entry;
  unsigned short ordinal;
  Method method;
};
const HostMethod kHostMethods[] = {
    {2, 20958, &WDialogBase::Method2},   {3, 20959, &WDialogBase::Method3},
    {4, 20960, &WDialogBase::Method4},   {5, 20961, &WDialogBase::Method5},
    {6, 20962, &WDialogBase::Method6},   {7, 20963, &WDialogBase::Method7},
    {8, 20964, &WDialogBase::Method8},   {9, 20965, &WDialogBase::Method9},
    {10, 20966, &WDialogBase::Method10}, {11, 20957, &WDialogBase::Method11},
    {12, 20948, &WDialogBase::Method12}, {13, 20949, &WDialogBase::Method13},
    {14, 20950, &WDialogBase::Method14}, {15, 20951, &WDialogBase::Method15},
    {16, 20952, &WDialogBase::Method16}, {17, 20953, &WDialogBase::Method17},
    {18, 20954, &WDialogBase::Method18}, {19, 20955, &WDialogBase::Method19},
    {20, 20956, &WDialogBase::Method20}, {21, 20947, &WDialogBase::Method21},
    {22, 20938, &WDialogBase::Method22}, {23, 20939, &WDialogBase::Method23},
    {24, 20940, &WDialogBase::Method24}, {25, 20941, &WDialogBase::Method25},
    {26, 20942, &WDialogBase::Method26}, {27, 20943, &WDialogBase::Method27},
    {28, 20944, &WDialogBase::Method28}, {29, 20945, &WDialogBase::Method29},
    {30, 20946, &WDialogBase::Method30}, {31, 20937, &WDialogBase::Method31},
    {32, 24002, &WDialogBase::Method32}, {33, 24003, &WDialogBase::Method33},
    {34, 24004, &WDialogBase::Method34},
};
constexpr int kHostMethodCount = sizeof kHostMethods / sizeof kHostMethods[0];
static_assert(kHostMethodCount == 33, "entries 2 to 34");

// The part of the export object the host knows: the base part, the options record, the
// interactive flag, the host tables and the five row collections (each rows, count, capacity).
constexpr unsigned kOptionsOffset = 8, kOptionsSize = 1342;
constexpr unsigned kCollectionsOffset = 1408, kCollections = 5;
constexpr unsigned kHostKnownSize = kCollectionsOffset + kCollections * 12;
// A twin's storage: the host-known part and room for fields the plug-in keeps after it.
constexpr unsigned kTwinSize = kHostKnownSize + 64;

// ---- The four entry points, with this probe's own declarations of their types -------------------
using HostCallback = int(__cdecl*)(int, int);
using Entry30001 = int(__cdecl*)(HostCallback callback, char* name);
using Entry30008 = int(__cdecl*)(int flag);
using Entry30009 = int(__cdecl*)();
using Entry30010 = unsigned(__cdecl*)(int value);
using CommandHandler = int(__cdecl*)();

struct Probe {
  void* log = nullptr;
  void* plugin = nullptr;
  void* torvel = nullptr;
  Entry30001 entry30001 = nullptr;
  Entry30008 entry30008 = nullptr;
  Entry30009 entry30009 = nullptr;
  Entry30010 entry30010 = nullptr;
  void* (__cdecl* crtMalloc)(unsigned) = nullptr;
  void (__cdecl* crtFree)(void*) = nullptr;
  int (__cdecl* crtHeapCheck)() = nullptr;
  int failures = 0;
} g_probe;

void Log(const char* line) {
  if (!g_probe.log || g_probe.log == kInvalidHandle) return;
  unsigned long written = 0;
  unsigned long size = 0;
  while (line[size]) ++size;
  WriteFile(g_probe.log, line, size, &written, nullptr);
  WriteFile(g_probe.log, "\r\n", 2, &written, nullptr);
}

// One line: the call, its result, and whether the result is the one the contract gives.
void Report(const char* call, const char* result, bool ok, const char* why = "") {
  char line[512];
  wsprintfA(line, "call %s -> %s %s%s", call, result, ok ? "ok" : "FAIL ", ok ? "" : why);
  if (!ok) ++g_probe.failures;
  Log(line);
}

void ReportNumber(const char* call, int result, bool ok, const char* why = "") {
  char text[16];
  wsprintfA(text, "%d", result);
  Report(call, text, ok, why);
}

bool AllZero(const unsigned char* p, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

bool CollectionsEmpty(const unsigned char* object) {
  return AllZero(object + kCollectionsOffset, kCollections * 12);
}

void* Ordinal(void* module, unsigned short ordinal) {
  return GetProcAddress(module, reinterpret_cast<const char*>(static_cast<unsigned long>(ordinal)));
}

// The C run-time DLL the plug-in's operator delete frees into; a host built with MSVC against the
// same run-time shares its heap.
void* CrtAllocate(unsigned size) { return g_probe.crtMalloc ? g_probe.crtMalloc(size) : nullptr; }

}  // namespace

void* operator new(unsigned int size) { return CrtAllocate(size); }
void operator delete(void* p) noexcept {
  if (p && g_probe.crtFree) g_probe.crtFree(p);
}
void operator delete(void* p, unsigned int) noexcept { operator delete(p); }

// The pure virtual destructor needs a body for the compiler; a host never destroys only the base.
WDialogBase::~WDialogBase() {}

// ---- What zolt-host and TORVEL call ---------------------------------------------------------------
extern "C" {

// Binds the plug-in's entry points by ordinal and opens the log. 0 = ready.
__declspec(dllexport) int __cdecl ProbeAttach(void* plugin, void* torvel, const char* logPath) {
  g_probe.plugin = plugin;
  g_probe.torvel = torvel;
  g_probe.log = CreateFileA(logPath, kGenericWrite, kShareRead, nullptr, kCreateAlways, 0, nullptr);
  if (g_probe.log == kInvalidHandle) return 1;
  g_probe.entry30001 = reinterpret_cast<Entry30001>(Ordinal(plugin, 30001));
  g_probe.entry30008 = reinterpret_cast<Entry30008>(Ordinal(plugin, 30008));
  g_probe.entry30009 = reinterpret_cast<Entry30009>(Ordinal(plugin, 30009));
  g_probe.entry30010 = reinterpret_cast<Entry30010>(Ordinal(plugin, 30010));
  void* crt = GetModuleHandleA("msvcrt.dll");
  if (crt) {
    g_probe.crtMalloc = reinterpret_cast<void*(__cdecl*)(unsigned)>(GetProcAddress(crt, "malloc"));
    g_probe.crtFree = reinterpret_cast<void(__cdecl*)(void*)>(GetProcAddress(crt, "free"));
    g_probe.crtHeapCheck = reinterpret_cast<int(__cdecl*)()>(GetProcAddress(crt, "_heapchk"));
  }
  const bool bound = g_probe.entry30001 && g_probe.entry30008 && g_probe.entry30009 &&
                     g_probe.entry30010;
  Report("attach (entry points 30001, 30008, 30009, 30010 by ordinal)", bound ? "bound" : "missing",
         bound, "the plug-in lacks an entry point");
  Report("attach (msvcrt.dll malloc, free, _heapchk)", g_probe.crtHeapCheck ? "bound" : "missing",
         g_probe.crtMalloc && g_probe.crtFree && g_probe.crtHeapCheck, "no C run-time DLL");
  return bound ? 0 : 1;
}

// Failures so far: zolt-host reports them at the end.
__declspec(dllexport) int __cdecl ProbeFailures() { return g_probe.failures; }

__declspec(dllexport) int __cdecl ProbeEntry30001(HostCallback callback, char* name) {
  const int result = g_probe.entry30001(callback, name);
  if (!callback) {
    ReportNumber("entry 30001(null, null)", result, result == 0, "the removal returns 0");
    return result;
  }
  char call[128];
  wsprintfA(call, "entry 30001(callback, name buffer) name \"%s\"", name ? name : "");
  ReportNumber(call, result, result == 0 || result == -1, "the result is 0 or -1");
  return result;
}

__declspec(dllexport) int __cdecl ProbeEntry30008(int flag) {
  const int result = g_probe.entry30008(flag);
  char call[32];
  wsprintfA(call, "entry 30008(%d)", flag);
  ReportNumber(call, result, result == 0, "30008 returns 0");
  return result;
}

__declspec(dllexport) int __cdecl ProbeEntry30009() {
  const int result = g_probe.entry30009();
  ReportNumber("entry 30009()", result, result == 0, "30009 returns 0");
  return result;
}

__declspec(dllexport) unsigned __cdecl ProbeEntry30010(int value) {
  const unsigned result = g_probe.entry30010(value);
  char call[32], text[16];
  wsprintfA(call, "entry 30010(%d)", value);
  wsprintfA(text, "0x%08X", result);
  Report(call, text, result == 0xB669FD2Eu, "30010 returns 0xB669FD2E");
  return result;
}

// The registered menu command, called through its record's procedure type.
__declspec(dllexport) int __cdecl ProbeRunCommand(CommandHandler handler) {
  const int result = handler();
  ReportNumber("command handler()", result, result == 0, "the handler returns 0");
  return result;
}

// The dialog service hands the dialog object over once per dialog run, before its first event:
// every host method through the object's table, then the destructor, on twins of the object (the
// object itself belongs to the plug-in's run).
__declspec(dllexport) void __cdecl ProbeInspectDialog(void* object) {
  WDialogBase* dialog = static_cast<WDialogBase*>(object);
  for (const HostMethod& m : kHostMethods) {
    // The table entry must be the host's own method, and calling it through the table must
    // reach it with this object. An entry that is not the host's method is not called.
    void* const* table = *reinterpret_cast<void* const* const*>(object);
    void* hostMethod = Ordinal(g_probe.torvel, m.ordinal);
    char call[96];
    wsprintfA(call, "entry %d (host method %u) on the dialog object", m.entry, m.ordinal);
    if (!hostMethod || table[m.entry] != hostMethod) {
      Report(call, "not called", false, hostMethod ? "the table entry is not the host's method"
                                                   : "the host does not export the method");
      continue;
    }
    void* result = (dialog->*m.method)();
    Report(call, result == object ? "the object" : "another pointer", result == object,
           "the method did not see the object");
  }

  const unsigned char* bytes = static_cast<const unsigned char*>(object);
  if (!CollectionsEmpty(bytes)) {
    Report("destructor on twins", "not tried", false,
           "the object's collections are not empty while the dialog runs");
    return;
  }

  // An explicit destructor call: MSVC calls entry 0 with flags 0; the memory stays the caller's.
  unsigned char* storage = static_cast<unsigned char*>(CrtAllocate(kTwinSize));
  if (!storage) {
    Report("destructor on twins", "not tried", false, "no memory for a twin");
    return;
  }
  memset(storage, 0, kTwinSize);
  memcpy(storage, bytes, kHostKnownSize);
  const bool hadOptions = !AllZero(storage + kOptionsOffset, kOptionsSize);
  reinterpret_cast<WDialogBase*>(storage)->~WDialogBase();
  const bool cleared = AllZero(storage + kOptionsOffset, kOptionsSize) && CollectionsEmpty(storage);
  Report("entry 0 (flags 0: explicit destructor call) on a twin",
         cleared ? "options record zero, collections empty" : "options record not zero",
         hadOptions && cleared, hadOptions ? "the destructor did not clear the options record"
                                           : "the twin's options record was zero before");
  g_probe.crtFree(storage);

  // delete: MSVC calls entry 0 with flags 1, and the plug-in frees the memory itself, into the
  // run-time's heap the twin came from.
  void* twin = CrtAllocate(kTwinSize);
  if (!twin) {
    Report("delete of a twin", "not tried", false, "no memory for a twin");
    return;
  }
  memset(twin, 0, kTwinSize);
  memcpy(twin, bytes, kHostKnownSize);
  delete reinterpret_cast<WDialogBase*>(twin);
  const int heap = g_probe.crtHeapCheck();
  constexpr int kHeapOk = -2;  // _HEAPOK
  Report("entry 0 (flags 1: delete) on a twin, then _heapchk()",
         heap == kHeapOk ? "heap consistent" : "heap damaged", heap == kHeapOk,
         "the C run-time's heap is not consistent after the plug-in freed the twin");
}

// One event of the dialog, through entry 1 of the object's table.
__declspec(dllexport) int __cdecl ProbeDialogEvent(void* object, short item, short eventCode) {
  const int result = static_cast<WDialogBase*>(object)->OnDialogEvent(item, eventCode);
  char call[64];
  wsprintfA(call, "entry 1 OnDialogEvent(%d, %d)", item, eventCode);
  ReportNumber(call, result, true);
  return result;
}

}  // extern "C"
