// Placeholder: sorting not built yet.
#include "export/export_object.h"
namespace zolt {
int32_t CExportZOLT::SortAndDeduplicate() { return 0; }
}  // namespace zolt
