// Placeholder: compatibility diagnostics not built yet.
#include "shell/module_state.h"
namespace zolt {
uint32_t FeatureWord = ZOLT_FEATURE_WORD;
int32_t CheckRecordSizes() { return 0; }
void RunStartupDiagnostics() {}
}  // namespace zolt
