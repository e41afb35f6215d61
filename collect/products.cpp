// Placeholder: products and stock not built yet.
#include "export/export_object.h"
namespace zolt {
int32_t CExportZOLT::CollectProductsAndStock() { return 0; }
}  // namespace zolt
