// Placeholder: the services of this part are not built yet. Each stops the process with a
// message naming its ordinal, so nothing pretends to work.
#include "host/services.h"
#include "host/state.h"

using namespace zolt;

// Answers the table, query, key and record services with a fault, whatever the arguments. The
// services that return a value have no return statement, so they rely on ServiceFault not coming
// back. The text is the same for all of them, which leaves the number as the one thing that tells
// the faults apart: a service added by copying a line needs its own.
extern "C" int32_t ZOLT_CDECL Torvel_HostQueryOpen(void* cursor, HostTable* table, int32_t keyNumber, void* keyBuffer, int32_t, int32_t) { torvel::ServiceFault(52278, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostQueryNext(void* cursor) { torvel::ServiceFault(52279, "not built yet"); }
// No pointer is handed out here or by the other key services, so a caller never gets as far as
// reading a key through one.
extern "C" int32_t* ZOLT_CDECL Torvel_HostCustomerKey() { torvel::ServiceFault(52260, "not built yet"); }
extern "C" int32_t* ZOLT_CDECL Torvel_HostProductKey() { torvel::ServiceFault(52266, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostTableSetMode(HostTable * table, int32_t mode) { torvel::ServiceFault(52465, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostService51429(int32_t) { torvel::ServiceFault(51429, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostMakeKey(int32_t keyNumber, int32_t, void* keyBuffer, int32_t keyValue) { torvel::ServiceFault(51425, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostQueryDestroy(void* cursor) { torvel::ServiceFault(50538, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostQueryClose(void* cursor) { torvel::ServiceFault(52281, "not built yet"); }
extern "C" int16_t* ZOLT_CDECL Torvel_HostWarehouseKey() { torvel::ServiceFault(52265, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostReadProduct(int32_t, int32_t) { torvel::ServiceFault(52412, "not built yet"); }
// The fault comes before any HostTable exists, so a caller has no table to pass on to the services
// that take one.
extern "C" HostTable* ZOLT_CDECL Torvel_HostOpenTable(int32_t table) { torvel::ServiceFault(52256, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostReadRecord(int32_t, HostTable* table) { torvel::ServiceFault(52466, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostReadCustomer(int32_t) { torvel::ServiceFault(52352, "not built yet"); }
