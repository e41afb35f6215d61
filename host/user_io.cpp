// Placeholder: the services of this part are not built yet. Each stops the process with a
// message naming its ordinal, so nothing pretends to work.
#include "host/services.h"
#include "host/state.h"

using namespace zolt;

extern "C" int32_t ZOLT_CDECL Torvel_HostAlertF(int32_t box, const char* title, const char* format, uint32_t style, uint32_t help, ...) { torvel::ServiceFault(35802, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostNoticeBox(int32_t number, int16_t* value, int32_t, const char* text) { torvel::ServiceFault(52023, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostMessageBox(const char* title, const char* text, int32_t style) { torvel::ServiceFault(52028, "not built yet"); }

namespace torvel {
void ConfigureUserOutput(const TorvelSetup&) {}
EventField TextField(const char* name, const std::string& mazovia) { return {name, mazovia, 0, false, true}; }
EventField PlainField(const char* name, const std::string& utf8) { return {name, utf8, 0, false, false}; }
EventField NumberField(const char* name, int64_t value) { return {name, {}, value, true, false}; }
void RecordUserEvent(const char*, const std::vector<EventField>&) {}
int32_t UserMessageCount() { return 0; }
void FinishUserOutput() {}
}  // namespace torvel
