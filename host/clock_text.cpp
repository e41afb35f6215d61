// Placeholder: the services of this part are not built yet. Each stops the process with a
// message naming its ordinal, so nothing pretends to work.
#include "host/services.h"
#include "host/state.h"

using namespace zolt;

// The services here share one form: the arguments are left unread and ServiceFault receives the
// service's ordinal, here 52158, with a fixed text. No destination buffer is written on the way.
extern "C" void ZOLT_CDECL Torvel_HostConvertText(char* destination, const char* source, int32_t fromCode, int32_t toCode) { torvel::ServiceFault(52158, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostDateAddDays(char* destination, const char* date, int32_t days) { torvel::ServiceFault(31012, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostTextFix(char* text) { torvel::ServiceFault(40404, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostFormatDate(char* destination, const char* date) { torvel::ServiceFault(32008, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostTodayDate(char* buffer) { torvel::ServiceFault(30204, "not built yet"); }
// Declares a result but has no return statement, as HostCopyText does, so both depend on
// ServiceFault not coming back to them.
extern "C" int32_t ZOLT_CDECL Torvel_HostDateDiff(const char* a, const char* b) { torvel::ServiceFault(30908, "not built yet"); }
extern "C" char* ZOLT_CDECL Torvel_HostCopyText(char* destination, const char* source, int32_t maximum) { torvel::ServiceFault(52161, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostNowTime(char* buffer, int32_t) { torvel::ServiceFault(30308, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostTrimText(char* text) { torvel::ServiceFault(52133, "not built yet"); }

namespace torvel {
bool ConfigureClock(const TorvelSetup&, std::string*) { return true; }
// Refuses every date and leaves the output string alone, so the data set loader's Date reports any
// non-empty date as a mistake; an absent or empty one returns before this call.
bool TypedDateToHostDate(const char*, std::string*) { return false; }
}  // namespace torvel
