// The contract between the plug-in and the host program's main module "TORVEL".
//
// Every host service the plug-in may reach is listed here once: its import slot, its ordinal in
// TORVEL, its name, its calling convention and its signature. The plug-in binds the slots by
// ordinal at load (binding.cpp) and calls services only through host_calls.h, which maps each
// name to its slot. The reference host implements the same list (host/torvel/services.h), so a
// signature that differs between the two sides does not compile.
//
// Rules for this list:
//  - The slot order is the plug-in's import table order and never changes; the table only grows
//    at its end.
//  - Services are cdecl. The dialog base class WDialogBase (constructor, destructor and the
//    methods its virtual table leads to) is thiscall, as an MSVC-built host has it.
//  - Texts passed either way are NUL-terminated single-byte Mazovia texts.
//  - Host dates are the host's 8-character date text ("YYYYMMDD" in the reference host).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The two calling conventions of the contract, as GCC and clang name them for i686 on every
// system (mingw's __cdecl and __thiscall are these attributes).
#define ZOLT_CDECL __attribute__((cdecl))
#define ZOLT_THISCALL __attribute__((thiscall))

static_assert(sizeof(void*) == 4, "the host contract is 32-bit: build with -m32 or for i686");

namespace zolt {

// Opaque host objects. Their storage is the host's unless said otherwise.
struct HostStream;   // a C stream of the host's run-time library
struct HostFileRef;  // file reference; the caller provides kFileRefSize bytes of storage
struct HostTable;    // table handle; host_records.h has the two members the plug-in reads

// Storage sizes the plug-in provides for host objects that live in its own memory. The host does
// not say how large a file reference or a dialog context is: each gets a generous 1 KiB, aligned
// for any scalar, so that a host whose object is larger than a guess does not overwrite the
// plug-in's stack (docs/architecture.md, "Host objects in the plug-in's storage").
constexpr std::size_t kFileRefSize = 1024;
constexpr std::size_t kQueryCursorSize = 192;
constexpr std::size_t kKeyBufferSize = 264;
constexpr std::size_t kDialogContextSize = 1024;
constexpr std::size_t kHostObjectAlignment = 8;

constexpr int32_t kInterfaceVersion = 112;
constexpr int kImportSlotCount = 100;

// The host callback: procedure 30006 of TORVEL, or the one passed to entry point 30001.
using HostCallback = int32_t(ZOLT_CDECL*)(int32_t, int32_t);
constexpr uint16_t kHostCallbackOrdinal = 30006;

// Command registration record handed to HostAddCommand; layout fixed by the host.
#pragma pack(push, 1)
struct CommandRegistration {
  uint16_t zero0;        // 0
  uint16_t hostValue;    // 0x4308
  const char* title;     // "Export danych ZOLT", NUL-terminated
  uint32_t command;      // 31020; the low 16 bits are the command number
  int32_t(ZOLT_CDECL* handler)();  // returns 0
  uint32_t zero16;       // 0
};
#pragma pack(pop)
static_assert(sizeof(CommandRegistration) == 20, "registration record is 20 bytes");
static_assert(offsetof(CommandRegistration, hostValue) == 2, "");
static_assert(offsetof(CommandRegistration, title) == 4, "");
static_assert(offsetof(CommandRegistration, command) == 8, "");
static_assert(offsetof(CommandRegistration, handler) == 12, "");
static_assert(offsetof(CommandRegistration, zero16) == 16, "");

// The dialog context (HostDialogContextCreate builds it in kDialogContextSize bytes of the
// plug-in's storage): entry 1 of its virtual table yields the value HostRunDialog is given.
using DialogContextValueMethod = int32_t(ZOLT_THISCALL*)(void* self);
constexpr int kDialogContextValueEntry = 1;

// A method of the host's dialog base class as its virtual table holds it. The plug-in never calls
// these itself; it only places them in the virtual table of its own dialog class.
using WDialogMethod = void*(ZOLT_THISCALL*)(void* self);

// X(slot, ordinal, Name, convention, result, (parameters))
//
// Slots 52 to 84 are the WDialogBase methods: vtable entry n of the plug-in's dialog class leads
// through slot 86 - n. Slot 85 is a data object whose address alone is used.
#define ZOLT_HOST_SERVICES(X)                                                                      \
  X(0, 30018, HostCheckModule, ZOLT_CDECL, int32_t, (void* instance, char* reason, int32_t size))  \
  X(1, 35802, HostAlertF, ZOLT_CDECL, int32_t,                                                     \
    (int32_t box, const char* title, const char* format, uint32_t style, uint32_t help, ...))      \
  X(2, 40008, HostService40008, ZOLT_CDECL, void, ())                                              \
  X(3, 41611, HostService41611, ZOLT_CDECL, void, ())                                              \
  X(4, 41613, HostService41613, ZOLT_CDECL, void, ())                                              \
  X(5, 30005, HostService30005, ZOLT_CDECL, void, ())                                              \
  X(6, 38417, HostService38417, ZOLT_CDECL, void, ())                                              \
  X(7, 52158, HostConvertText, ZOLT_CDECL, void,                                                   \
    (char* destination, const char* source, int32_t fromCode, int32_t toCode))                     \
  X(8, 31012, HostDateAddDays, ZOLT_CDECL, void,                                                   \
    (char* destination, const char* date, int32_t days))                                           \
  X(9, 32300, HostGetModeFlags, ZOLT_CDECL, uint32_t, ())                                          \
  X(10, 52278, HostQueryOpen, ZOLT_CDECL, int32_t,                                                 \
    (void* cursor, HostTable* table, int32_t keyNumber, void* keyBuffer, int32_t, int32_t))        \
  X(11, 52308, HostFileWrite, ZOLT_CDECL, uint32_t,                                                \
    (const void* buffer, uint32_t size, uint32_t count, HostStream* stream))                       \
  X(12, 52305, HostFileClose, ZOLT_CDECL, int32_t, (HostStream * stream))                          \
  X(13, 20973, HostDialogContextDestroy, ZOLT_CDECL, void, (void* context))                        \
  X(14, 20972, HostDialogContextCreate, ZOLT_CDECL, void*,                                         \
    (void* storage, void* owner, const void* resources))                                           \
  X(15, 52082, HostRemoveCommand, ZOLT_CDECL, int32_t, (uint16_t command))                         \
  X(16, 52279, HostQueryNext, ZOLT_CDECL, int32_t, (void* cursor))                                 \
  X(17, 40404, HostTextFix, ZOLT_CDECL, void, (char* text))                                        \
  X(18, 52084, HostPickWarehouses, ZOLT_CDECL, int32_t,                                            \
    (int32_t item, int32_t, uint16_t* selection, int32_t ownItem, int32_t, int32_t, int32_t,       \
     int32_t))                                                                                     \
  X(19, 32008, HostFormatDate, ZOLT_CDECL, void, (char* destination, const char* date))            \
  X(20, 22563, FileRefDestroy, ZOLT_CDECL, void, (HostFileRef * ref))                              \
  X(21, 22567, FileRefRelease, ZOLT_CDECL, HostStream*, (HostFileRef * ref))                       \
  X(22, 22562, FileRefInit, ZOLT_CDECL, void, (HostFileRef * ref, void* handle))                   \
  X(23, 30204, HostTodayDate, ZOLT_CDECL, void, (char* buffer))                                    \
  X(24, 52260, HostCustomerKey, ZOLT_CDECL, int32_t*, ())                                          \
  X(25, 51427, HostPickCategories, ZOLT_CDECL, int32_t,                                            \
    (int32_t item, int32_t item2, int32_t eventCode, int32_t eventItem))                           \
  X(26, 32408, HostSetModeFlag, ZOLT_CDECL, void, (uint32_t mask, int32_t on))                     \
  X(27, 52307, HostFileRead, ZOLT_CDECL, uint32_t,                                                 \
    (void* buffer, uint32_t size, uint32_t count, HostStream* stream))                             \
  X(28, 52266, HostProductKey, ZOLT_CDECL, int32_t*, ())                                           \
  X(29, 52023, HostNoticeBox, ZOLT_CDECL, int32_t,                                                 \
    (int32_t number, int16_t* value, int32_t, const char* text))                                   \
  X(30, 52465, HostTableSetMode, ZOLT_CDECL, void, (HostTable * table, int32_t mode))              \
  X(31, 51429, HostService51429, ZOLT_CDECL, void, (int32_t))                                      \
  X(32, 51594, HostInterfaceVersion, ZOLT_CDECL, int32_t, ())                                      \
  X(33, 51425, HostMakeKey, ZOLT_CDECL, void,                                                      \
    (int32_t keyNumber, int32_t, void* keyBuffer, int32_t keyValue))                               \
  X(34, 50538, HostQueryDestroy, ZOLT_CDECL, void, (void* cursor))                                 \
  X(35, 30908, HostDateDiff, ZOLT_CDECL, int32_t, (const char* a, const char* b))                  \
  X(36, 21284, HostAlloc, ZOLT_CDECL, void*, (uint32_t size))                                      \
  X(37, 52281, HostQueryClose, ZOLT_CDECL, void, (void* cursor))                                   \
  X(38, 52265, HostWarehouseKey, ZOLT_CDECL, int16_t*, ())                                         \
  X(39, 52407, HostAppendLog, ZOLT_CDECL, int32_t, (const char* fileName, const char* line))       \
  X(40, 52412, HostReadProduct, ZOLT_CDECL, int32_t, (int32_t, int32_t))                           \
  X(41, 51428, HostCategoryExcluded, ZOLT_CDECL, int32_t, (int32_t category))                      \
  X(42, 21281, HostRealloc, ZOLT_CDECL, int32_t, (void** block, uint32_t size))                    \
  X(43, 52028, HostMessageBox, ZOLT_CDECL, int32_t,                                                \
    (const char* title, const char* text, int32_t style))                                          \
  X(44, 52256, HostOpenTable, ZOLT_CDECL, HostTable*, (int32_t table))                             \
  X(45, 37974, HostAutoModeFlag, ZOLT_CDECL, int32_t*, ())                                         \
  X(46, 52534, HostFileOpen, ZOLT_CDECL, void*, /* fixed arguments: service_arguments.h */           \
    (HostFileRef * ref, const char* name, const char* mode, int32_t, int32_t, int32_t, int32_t,    \
     int32_t, int32_t, int32_t))                                                                   \
  X(47, 52466, HostReadRecord, ZOLT_CDECL, int32_t, (int32_t, HostTable* table))                   \
  X(48, 52081, HostAddCommand, ZOLT_CDECL, int32_t, (const CommandRegistration* record))           \
  X(49, 52034, HostRedrawDialog, ZOLT_CDECL, void, (int32_t, uint32_t mask, int32_t on))           \
  X(50, 21287, HostFree, ZOLT_CDECL, void, (void* block))                                          \
  X(51, 24007, HostRunDialog, ZOLT_CDECL, int32_t,                                                 \
    (void* dialog, const void* dialogTemplate, int32_t templateId, void* data, int32_t context))   \
  X(52, 24004, WDialogBase34, ZOLT_THISCALL, void*, (void* self))                                  \
  X(53, 24003, WDialogBase33, ZOLT_THISCALL, void*, (void* self))                                  \
  X(54, 24002, WDialogBase32, ZOLT_THISCALL, void*, (void* self))                                  \
  X(55, 20937, WDialogBase31, ZOLT_THISCALL, void*, (void* self))                                  \
  X(56, 20946, WDialogBase30, ZOLT_THISCALL, void*, (void* self))                                  \
  X(57, 20945, WDialogBase29, ZOLT_THISCALL, void*, (void* self))                                  \
  X(58, 20944, WDialogBase28, ZOLT_THISCALL, void*, (void* self))                                  \
  X(59, 20943, WDialogBase27, ZOLT_THISCALL, void*, (void* self))                                  \
  X(60, 20942, WDialogBase26, ZOLT_THISCALL, void*, (void* self))                                  \
  X(61, 20941, WDialogBase25, ZOLT_THISCALL, void*, (void* self))                                  \
  X(62, 20940, WDialogBase24, ZOLT_THISCALL, void*, (void* self))                                  \
  X(63, 20939, WDialogBase23, ZOLT_THISCALL, void*, (void* self))                                  \
  X(64, 20938, WDialogBase22, ZOLT_THISCALL, void*, (void* self))                                  \
  X(65, 20947, WDialogBase21, ZOLT_THISCALL, void*, (void* self))                                  \
  X(66, 20956, WDialogBase20, ZOLT_THISCALL, void*, (void* self))                                  \
  X(67, 20955, WDialogBase19, ZOLT_THISCALL, void*, (void* self))                                  \
  X(68, 20954, WDialogBase18, ZOLT_THISCALL, void*, (void* self))                                  \
  X(69, 20953, WDialogBase17, ZOLT_THISCALL, void*, (void* self))                                  \
  X(70, 20952, WDialogBase16, ZOLT_THISCALL, void*, (void* self))                                  \
  X(71, 20951, WDialogBase15, ZOLT_THISCALL, void*, (void* self))                                  \
  X(72, 20950, WDialogBase14, ZOLT_THISCALL, void*, (void* self))                                  \
  X(73, 20949, WDialogBase13, ZOLT_THISCALL, void*, (void* self))                                  \
  X(74, 20948, WDialogBase12, ZOLT_THISCALL, void*, (void* self))                                  \
  X(75, 20957, WDialogBase11, ZOLT_THISCALL, void*, (void* self))                                  \
  X(76, 20966, WDialogBase10, ZOLT_THISCALL, void*, (void* self))                                  \
  X(77, 20965, WDialogBase9, ZOLT_THISCALL, void*, (void* self))                                   \
  X(78, 20964, WDialogBase8, ZOLT_THISCALL, void*, (void* self))                                   \
  X(79, 20963, WDialogBase7, ZOLT_THISCALL, void*, (void* self))                                   \
  X(80, 20962, WDialogBase6, ZOLT_THISCALL, void*, (void* self))                                   \
  X(81, 20961, WDialogBase5, ZOLT_THISCALL, void*, (void* self))                                   \
  X(82, 20960, WDialogBase4, ZOLT_THISCALL, void*, (void* self))                                   \
  X(83, 20959, WDialogBase3, ZOLT_THISCALL, void*, (void* self))                                   \
  X(84, 20958, WDialogBase2, ZOLT_THISCALL, void*, (void* self))                                   \
  X(85, 20936, HostDialogResources, ZOLT_CDECL, void, ())                                          \
  X(86, 20903, WDialogBaseDestroy, ZOLT_THISCALL, void, (void* self))                              \
  X(87, 20902, WDialogBaseConstruct, ZOLT_THISCALL, void*, (void* self))                           \
  X(88, 52161, HostCopyText, ZOLT_CDECL, char*,                                                    \
    (char* destination, const char* source, int32_t maximum))                                      \
  X(89, 30308, HostNowTime, ZOLT_CDECL, void, (char* buffer, int32_t))                             \
  X(90, 52083, HostPickGroups, ZOLT_CDECL, int32_t,                                                \
    (uint16_t * selection, int32_t item, int32_t ownItem))                                         \
  X(91, 52224, HostProfileV, ZOLT_CDECL, int16_t,                                                  \
    (int32_t mode, const char* section, const char* key, const char* format, va_list args))        \
  X(92, 52133, HostTrimText, ZOLT_CDECL, void, (char* text))                                       \
  X(93, 52352, HostReadCustomer, ZOLT_CDECL, int32_t, (int32_t))                                   \
  X(94, 52541, HostFilePrintf, ZOLT_CDECL, int32_t, (HostStream * stream, const char* format, ...))\
  X(95, 52029, HostService52029, ZOLT_CDECL, void, ())                                             \
  X(96, 38511, HostService38511, ZOLT_CDECL, void, ())                                             \
  X(97, 52016, HostService52016, ZOLT_CDECL, void, ())                                             \
  X(98, 41399, HostService41399, ZOLT_CDECL, void, ())                                             \
  X(99, 52015, HostService52015, ZOLT_CDECL, void, ())

// Function pointer type of each service: HostCheckModule_fn and so on.
#define ZOLT_DECLARE_FN(slot, ordinal, name, conv, result, params) \
  using name##_fn = result(conv*) params;
ZOLT_HOST_SERVICES(ZOLT_DECLARE_FN)
#undef ZOLT_DECLARE_FN

// Slot numbers by name: kSlot_HostCheckModule and so on.
enum ImportSlot : int {
#define ZOLT_DECLARE_SLOT(slot, ordinal, name, conv, result, params) kSlot_##name = slot,
  ZOLT_HOST_SERVICES(ZOLT_DECLARE_SLOT)
#undef ZOLT_DECLARE_SLOT
};

// Ordinals by name: kOrdinal_HostCheckModule and so on.
enum HostOrdinal : uint16_t {
#define ZOLT_DECLARE_ORDINAL_NAME(slot, ordinal, name, conv, result, params) kOrdinal_##name = ordinal,
  ZOLT_HOST_SERVICES(ZOLT_DECLARE_ORDINAL_NAME)
#undef ZOLT_DECLARE_ORDINAL_NAME
};

// Ordinal of every slot, in slot order.
constexpr uint16_t kSlotOrdinals[kImportSlotCount] = {
#define ZOLT_DECLARE_ORDINAL(slot, ordinal, name, conv, result, params) ordinal,
    ZOLT_HOST_SERVICES(ZOLT_DECLARE_ORDINAL)
#undef ZOLT_DECLARE_ORDINAL
};

// Names of the services, in slot order (for messages and tests).
constexpr const char* kSlotNames[kImportSlotCount] = {
#define ZOLT_DECLARE_NAME(slot, ordinal, name, conv, result, params) #name,
    ZOLT_HOST_SERVICES(ZOLT_DECLARE_NAME)
#undef ZOLT_DECLARE_NAME
};

// Virtual table entry n (2..34) of the plug-in's dialog class leads through this import slot.
constexpr int DialogMethodSlot(int entry) { return 86 - entry; }
constexpr int kDialogVtableEntries = 35;

}  // namespace zolt
