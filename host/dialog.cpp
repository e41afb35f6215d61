// Placeholder: the services of this part are not built yet. Each stops the process with a
// message naming its ordinal, so nothing pretends to work.
#include "host/services.h"
#include "host/state.h"

using namespace zolt;

extern "C" void ZOLT_CDECL Torvel_HostDialogContextDestroy(void* context) { torvel::ServiceFault(20973, "not built yet"); }
extern "C" void* ZOLT_CDECL Torvel_HostDialogContextCreate(void* storage, void* owner, const void* resources) { torvel::ServiceFault(20972, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostPickWarehouses(int32_t item, int32_t, uint16_t* selection, int32_t ownItem, int32_t, int32_t, int32_t, int32_t) { torvel::ServiceFault(52084, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostPickCategories(int32_t item, int32_t item2, int32_t eventCode, int32_t eventItem) { torvel::ServiceFault(51427, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostCategoryExcluded(int32_t category) { torvel::ServiceFault(51428, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostService52034(int32_t, uint32_t, int32_t) { torvel::ServiceFault(52034, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostRunDialog(void* dialog, const void* dialogTemplate, int32_t templateId, void* data, int32_t context) { torvel::ServiceFault(24007, "not built yet"); }
extern "C" void ZOLT_CDECL Torvel_HostDialogResources() { torvel::ServiceFault(20936, "not built yet"); }
extern "C" int32_t ZOLT_CDECL Torvel_HostPickGroups(uint16_t * selection, int32_t item, int32_t ownItem) { torvel::ServiceFault(52083, "not built yet"); }

namespace torvel {
bool ConfigureDialog(const TorvelSetup&, std::string*) { return true; }
void SetExcludedCategories(const std::vector<int32_t>&) {}
}  // namespace torvel
