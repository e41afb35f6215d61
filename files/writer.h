// The last step of a run: the export folder, the six files and the summary. What the run tells
// the user (why nothing was written, the summary, a file that failed) goes to its log.
#pragma once

#include <cstdint>

#include "collect/collections.h"
#include "collect/host_tables.h"
#include "collect/run_log.h"
#include "contract/export_options.h"
#include "files/export_folder.h"

namespace zolt {

// Claims the export folder named by the options and the date of today, writes the files into it
// and gives it back; 0 when every file was written and the summary told.
int32_t WriteExportFiles(const ExportOptions& options, const HostTables& tables,
                         const RunRows& rows, const RunLog& log);

// The six files into the claimed folder, then the summary; false when a file failed, which was
// told instead. paths and fileNames are in the order of writing.
bool WriteClaimedFolder(const char (*paths)[kExportPathSize], const char* const* fileNames,
                        const ExportFolderClaim& claim, const ExportOptions& options,
                        const HostTables& tables, const RunRows& rows, const RunLog& log);

}  // namespace zolt
