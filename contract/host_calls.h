// How the plug-in calls the host: every service name maps to its bound import slot. This is the
// plug-in's half of the contract (host_services.h lists the services; the import table itself is
// defined and bound in shell/binding.cpp).
//
// Include this only in plug-in sources. HostCheckModule(a, b, c) then calls through slot 0 of the
// import table, exactly like SQLite's extension macros call through their API table.
#pragma once

#include "contract/host_services.h"

namespace zolt {

// The import table: one bound address per slot, or null where the host lacks the ordinal.
extern void* HostImportTable[kImportSlotCount];

// The slot is a template argument too: clang gives two function pointer types that differ only
// in their calling convention the same mangled name, so the type alone would not tell them apart.
template <typename Fn, int Slot>
inline Fn ImportSlotAs() {
  return reinterpret_cast<Fn>(HostImportTable[Slot]);
}

}  // namespace zolt

#define ZOLT_CALL_THROUGH_SLOT(name) (::zolt::ImportSlotAs<::zolt::name##_fn, ::zolt::kSlot_##name>())

#define HostCheckModule ZOLT_CALL_THROUGH_SLOT(HostCheckModule)
#define HostAlertF ZOLT_CALL_THROUGH_SLOT(HostAlertF)
#define HostConvertText ZOLT_CALL_THROUGH_SLOT(HostConvertText)
#define HostDateAddDays ZOLT_CALL_THROUGH_SLOT(HostDateAddDays)
#define HostGetModeFlags ZOLT_CALL_THROUGH_SLOT(HostGetModeFlags)
#define HostQueryOpen ZOLT_CALL_THROUGH_SLOT(HostQueryOpen)
#define HostFileWrite ZOLT_CALL_THROUGH_SLOT(HostFileWrite)
#define HostFileClose ZOLT_CALL_THROUGH_SLOT(HostFileClose)
#define HostDialogContextDestroy ZOLT_CALL_THROUGH_SLOT(HostDialogContextDestroy)
#define HostDialogContextCreate ZOLT_CALL_THROUGH_SLOT(HostDialogContextCreate)
#define HostRemoveCommand ZOLT_CALL_THROUGH_SLOT(HostRemoveCommand)
#define HostQueryNext ZOLT_CALL_THROUGH_SLOT(HostQueryNext)
#define HostTextFix ZOLT_CALL_THROUGH_SLOT(HostTextFix)
#define HostPickWarehouses ZOLT_CALL_THROUGH_SLOT(HostPickWarehouses)
#define HostFormatDate ZOLT_CALL_THROUGH_SLOT(HostFormatDate)
#define FileRefDestroy ZOLT_CALL_THROUGH_SLOT(FileRefDestroy)
#define FileRefRelease ZOLT_CALL_THROUGH_SLOT(FileRefRelease)
#define FileRefInit ZOLT_CALL_THROUGH_SLOT(FileRefInit)
#define HostTodayDate ZOLT_CALL_THROUGH_SLOT(HostTodayDate)
#define HostCustomerKey ZOLT_CALL_THROUGH_SLOT(HostCustomerKey)
#define HostPickCategories ZOLT_CALL_THROUGH_SLOT(HostPickCategories)
#define HostSetModeFlag ZOLT_CALL_THROUGH_SLOT(HostSetModeFlag)
#define HostFileRead ZOLT_CALL_THROUGH_SLOT(HostFileRead)
#define HostProductKey ZOLT_CALL_THROUGH_SLOT(HostProductKey)
#define HostNoticeBox ZOLT_CALL_THROUGH_SLOT(HostNoticeBox)
#define HostTableSetMode ZOLT_CALL_THROUGH_SLOT(HostTableSetMode)
#define HostService51429 ZOLT_CALL_THROUGH_SLOT(HostService51429)
#define HostInterfaceVersion ZOLT_CALL_THROUGH_SLOT(HostInterfaceVersion)
#define HostMakeKey ZOLT_CALL_THROUGH_SLOT(HostMakeKey)
#define HostQueryDestroy ZOLT_CALL_THROUGH_SLOT(HostQueryDestroy)
#define HostDateDiff ZOLT_CALL_THROUGH_SLOT(HostDateDiff)
#define HostAlloc ZOLT_CALL_THROUGH_SLOT(HostAlloc)
#define HostQueryClose ZOLT_CALL_THROUGH_SLOT(HostQueryClose)
#define HostWarehouseKey ZOLT_CALL_THROUGH_SLOT(HostWarehouseKey)
#define HostAppendLog ZOLT_CALL_THROUGH_SLOT(HostAppendLog)
#define HostReadProduct ZOLT_CALL_THROUGH_SLOT(HostReadProduct)
#define HostCategoryExcluded ZOLT_CALL_THROUGH_SLOT(HostCategoryExcluded)
#define HostRealloc ZOLT_CALL_THROUGH_SLOT(HostRealloc)
#define HostMessageBox ZOLT_CALL_THROUGH_SLOT(HostMessageBox)
#define HostOpenTable ZOLT_CALL_THROUGH_SLOT(HostOpenTable)
#define HostAutoModeFlag ZOLT_CALL_THROUGH_SLOT(HostAutoModeFlag)
#define HostFileOpen ZOLT_CALL_THROUGH_SLOT(HostFileOpen)
#define HostReadRecord ZOLT_CALL_THROUGH_SLOT(HostReadRecord)
#define HostAddCommand ZOLT_CALL_THROUGH_SLOT(HostAddCommand)
#define HostRedrawDialog ZOLT_CALL_THROUGH_SLOT(HostRedrawDialog)
#define HostFree ZOLT_CALL_THROUGH_SLOT(HostFree)
#define HostRunDialog ZOLT_CALL_THROUGH_SLOT(HostRunDialog)
#define WDialogBaseDestroy ZOLT_CALL_THROUGH_SLOT(WDialogBaseDestroy)
#define WDialogBaseConstruct ZOLT_CALL_THROUGH_SLOT(WDialogBaseConstruct)
#define HostCopyText ZOLT_CALL_THROUGH_SLOT(HostCopyText)
#define HostNowTime ZOLT_CALL_THROUGH_SLOT(HostNowTime)
#define HostPickGroups ZOLT_CALL_THROUGH_SLOT(HostPickGroups)
#define HostProfileV ZOLT_CALL_THROUGH_SLOT(HostProfileV)
#define HostTrimText ZOLT_CALL_THROUGH_SLOT(HostTrimText)
#define HostReadCustomer ZOLT_CALL_THROUGH_SLOT(HostReadCustomer)
#define HostFilePrintf ZOLT_CALL_THROUGH_SLOT(HostFilePrintf)

// The address of the host's dialog resources object (never called).
#define HostDialogResourcesAddress (::zolt::HostImportTable[::zolt::kSlot_HostDialogResources])
