// First-call binders: until the load-time pass has bound it, every import slot refers to a
// binder of its own, which binds that slot and then continues into the service with the call's
// arguments and the caller's registers untouched. The pass runs before the host can call an
// entry point, so in a normal load no call ever meets a binder; they keep a call made earlier
// (from another start-up initialiser, say) correct instead of jumping to nowhere.
//
// A binder is a few instructions: keep ECX (the object of a thiscall method), bind the slot,
// restore ECX, and jump to the bound address with the caller's return address still on top of
// the stack, exactly as if the caller had called the service itself.
#include <cstdint>

#include "contract/host_calls.h"
#include "platform/symbols.h"
#include "shell/first_call_binders.h"
#include "shell/module_state.h"

using zolt::CommandRegistration;
using zolt::HostFileRef;
using zolt::HostStream;
using zolt::HostTable;

extern "C" {

// The stand-in for a missing service: the same type (so a thiscall method clears the stack as
// its caller expects), no effect, a zero result.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define ZOLT_NULL_SERVICE(slot, ordinal, name, conv, result, params) \
  static result conv ZoltNullService_##name params { return static_cast<result>(0); }
ZOLT_HOST_SERVICES(ZOLT_NULL_SERVICE)
#undef ZOLT_NULL_SERVICE
#pragma GCC diagnostic pop

#define ZOLT_NULL_SERVICE_ADDRESS(slot, ordinal, name, conv, result, params) \
  reinterpret_cast<void*>(&ZoltNullService_##name),
static void* const kNullServices[zolt::kImportSlotCount] = {
    ZOLT_HOST_SERVICES(ZOLT_NULL_SERVICE_ADDRESS)};
#undef ZOLT_NULL_SERVICE_ADDRESS

// Binds one slot on its first call; returns the address to continue into. A host that lacks the
// service leaves the slot empty (which 30001 refuses); the call then goes on into a stand-in of
// the service's own type that does nothing and returns zero, never to address 0.
ZOLT_LIBRARY_LOCAL void* ZOLT_CDECL ZoltBindOnFirstCall(int32_t slot) {
  void* bound = zolt::BindHostService(zolt::kSlotOrdinals[slot], slot);
  return bound ? bound : kNullServices[slot];
}

// Each binder has its service's own type, so that a call through the slot is a call of exactly
// the type the slot declares. Its body is only the instructions: no parameter is read by name
// and nothing is returned by a statement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wreturn-type"
#define ZOLT_FIRST_CALL_BINDER(slot, ordinal, name, conv, result, params)            \
  __attribute__((naked, used)) static result conv ZoltBinder_##name params {          \
    __asm__ volatile("pushl %ecx\n\t"                                                 \
                     "pushl $" #slot "\n\t"                                           \
                     "call " ZOLT_ASM_SYMBOL(ZoltBindOnFirstCall) "\n\t"                \
                     "addl $4, %esp\n\t"                                              \
                     "popl %ecx\n\t"                                                  \
                     "jmp *%eax\n\t");                                                \
  }
ZOLT_HOST_SERVICES(ZOLT_FIRST_CALL_BINDER)
#undef ZOLT_FIRST_CALL_BINDER

#pragma GCC diagnostic pop


}  // extern "C"

namespace zolt {

#define ZOLT_BINDER_ADDRESS(slot, ordinal, name, conv, result, params) \
  reinterpret_cast<void*>(&ZoltBinder_##name),
void* const kFirstCallBinders[kImportSlotCount] = {ZOLT_HOST_SERVICES(ZOLT_BINDER_ADDRESS)};

// The import table itself starts out as the binders, statically: it holds them before any
// start-up initialiser of the library runs.
void* HostImportTable[kImportSlotCount] = {ZOLT_HOST_SERVICES(ZOLT_BINDER_ADDRESS)};
#undef ZOLT_BINDER_ADDRESS

}  // namespace zolt
