// The host's dialog base class WDialogBase: constructor, destructor and the 33 methods its
// virtual table holds in entries 2 to 34. A dialog object starts with two words of the base
// class: the virtual table pointer and the base's own word, which the reference host uses to
// recognise a built dialog object.
#include <cstring>

#include "host/torvel/dialog_base.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"

using namespace zolt;

namespace torvel {

namespace {
int32_t g_lastMethodEntry = 0;
int32_t g_methodCalls = 0;
}  // namespace

int32_t LastDialogMethodEntry() { return g_lastMethodEntry; }
int32_t DialogMethodCalls() { return g_methodCalls; }

}  // namespace torvel

// The base class's own methods do nothing but note that they ran; a derived dialog inherits them.
#define TORVEL_DIALOG_METHOD(entry)                                      \
  extern "C" void* ZOLT_THISCALL Torvel_WDialogBase##entry(void* self) { \
    torvel::g_lastMethodEntry = entry;                                   \
    ++torvel::g_methodCalls;                                             \
    return self;                                                         \
  }
TORVEL_DIALOG_METHOD(2) TORVEL_DIALOG_METHOD(3) TORVEL_DIALOG_METHOD(4) TORVEL_DIALOG_METHOD(5)
TORVEL_DIALOG_METHOD(6) TORVEL_DIALOG_METHOD(7) TORVEL_DIALOG_METHOD(8) TORVEL_DIALOG_METHOD(9)
TORVEL_DIALOG_METHOD(10) TORVEL_DIALOG_METHOD(11) TORVEL_DIALOG_METHOD(12) TORVEL_DIALOG_METHOD(13)
TORVEL_DIALOG_METHOD(14) TORVEL_DIALOG_METHOD(15) TORVEL_DIALOG_METHOD(16) TORVEL_DIALOG_METHOD(17)
TORVEL_DIALOG_METHOD(18) TORVEL_DIALOG_METHOD(19) TORVEL_DIALOG_METHOD(20) TORVEL_DIALOG_METHOD(21)
TORVEL_DIALOG_METHOD(22) TORVEL_DIALOG_METHOD(23) TORVEL_DIALOG_METHOD(24) TORVEL_DIALOG_METHOD(25)
TORVEL_DIALOG_METHOD(26) TORVEL_DIALOG_METHOD(27) TORVEL_DIALOG_METHOD(28) TORVEL_DIALOG_METHOD(29)
TORVEL_DIALOG_METHOD(30) TORVEL_DIALOG_METHOD(31) TORVEL_DIALOG_METHOD(32) TORVEL_DIALOG_METHOD(33)
TORVEL_DIALOG_METHOD(34)
#undef TORVEL_DIALOG_METHOD

namespace {

void ZOLT_THISCALL BaseVtableDestroy(void* self, uint32_t) { Torvel_WDialogBaseDestroy(self); }
int32_t ZOLT_THISCALL BaseVtableEvent(void*, int16_t, int16_t) { return 0; }

// The base class's own virtual table (a derived class replaces the pointer with its own).
const void* const kBaseVtable[kDialogVtableEntries] = {
    reinterpret_cast<const void*>(&BaseVtableDestroy),
    reinterpret_cast<const void*>(&BaseVtableEvent),
#define TORVEL_BASE_ENTRY(n) reinterpret_cast<const void*>(&Torvel_WDialogBase##n),
    TORVEL_BASE_ENTRY(2) TORVEL_BASE_ENTRY(3) TORVEL_BASE_ENTRY(4) TORVEL_BASE_ENTRY(5)
    TORVEL_BASE_ENTRY(6) TORVEL_BASE_ENTRY(7) TORVEL_BASE_ENTRY(8) TORVEL_BASE_ENTRY(9)
    TORVEL_BASE_ENTRY(10) TORVEL_BASE_ENTRY(11) TORVEL_BASE_ENTRY(12) TORVEL_BASE_ENTRY(13)
    TORVEL_BASE_ENTRY(14) TORVEL_BASE_ENTRY(15) TORVEL_BASE_ENTRY(16) TORVEL_BASE_ENTRY(17)
    TORVEL_BASE_ENTRY(18) TORVEL_BASE_ENTRY(19) TORVEL_BASE_ENTRY(20) TORVEL_BASE_ENTRY(21)
    TORVEL_BASE_ENTRY(22) TORVEL_BASE_ENTRY(23) TORVEL_BASE_ENTRY(24) TORVEL_BASE_ENTRY(25)
    TORVEL_BASE_ENTRY(26) TORVEL_BASE_ENTRY(27) TORVEL_BASE_ENTRY(28) TORVEL_BASE_ENTRY(29)
    TORVEL_BASE_ENTRY(30) TORVEL_BASE_ENTRY(31) TORVEL_BASE_ENTRY(32) TORVEL_BASE_ENTRY(33)
    TORVEL_BASE_ENTRY(34)
#undef TORVEL_BASE_ENTRY
};

}  // namespace

extern "C" void* ZOLT_THISCALL Torvel_WDialogBaseConstruct(void* self) {
  auto* base = static_cast<torvel::DialogObjectHeader*>(self);
  base->vtable = kBaseVtable;
  base->hostWord = torvel::kDialogObjectMagic;
  return self;
}

extern "C" void ZOLT_THISCALL Torvel_WDialogBaseDestroy(void* self) {
  auto* base = static_cast<torvel::DialogObjectHeader*>(self);
  if (base->hostWord != torvel::kDialogObjectMagic)
    torvel::ServiceFault(zolt::kOrdinal_WDialogBaseDestroy,
        "destroying an object that is not a built dialog object");
  base->vtable = kBaseVtable;
  base->hostWord = 0;
}
