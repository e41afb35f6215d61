// The reference host's control interface: how the host program (zolt-host) and the tests set up
// TORVEL's state before a plug-in is loaded, and read back what happened. Exported by name.
#pragma once

#include <cstdint>

#include "host/platform/visibility.h"

// Everything the host program's command line says to TORVEL. Null texts and zero numbers mean
// "not given". Plain C data so it crosses the library boundary unchanged.
struct TorvelSetup {
  const char* dataFile;           // --data: the data set (JSON)
  const char* home;               // --home: the host's folder
  const char* today;              // --today YYYY-MM-DD
  const char* now;                // --now HH:MM:SS
  int32_t autoMode;               // --auto
  int32_t cancel;                 // --cancel
  const char* from;               // --from YYYY-MM-DD
  const char* to;                 // --to YYYY-MM-DD
  const char* symbol;             // --symbol (UTF-8)
  const char* path;               // --path (UTF-8)
  const char* warehouses;         // --warehouses LIST
  const char* groups;             // --groups LIST
  const char* excludeCategories;  // --exclude-categories LIST
  const char* transcript;         // --transcript FILE
  int32_t quiet;                  // do not print what a user would see on standard output
  // Fault injection (see docs/reference-host.md).
  int32_t failAllocAt;            // the n-th allocation call fails (1-based), 0 = none
  int32_t failAllocPersist;       // with failAllocAt: every call from the n-th on fails
  const char* failOpen;           // "NAME" or "NAME:N": the N-th open of that file fails
  const char* failWrite;          // "NAME:N": the N-th write to that file fails
  const char* failClose;          // "NAME" or "NAME:N": the N-th close of that file fails
  int32_t failFileOpAt;           // the n-th file operation (open, write, close, append) fails
  int32_t failFileOpPersist;      // with failFileOpAt: every file operation from the n-th on fails
  int32_t interactive;            // --interactive: a person answers dialogs and boxes at the terminal
  // "open:NAME[:N]", "close:NAME[:N]" or "append:NAME[:N]": the process ends at once, as by a
  // kill, just before the N-th such operation on that file (default the first).
  const char* killAt;
};

// Resets all host state and applies the setup. Returns 0, or 2 with a message in error
// (naming the option or the JSON path and what is wrong).
TORVEL_CONTROL int32_t TorvelConfigure(const TorvelSetup* setup, char* error, int32_t errorSize);

// The registered menu command's handler, or null when none is registered.
typedef int32_t (*TorvelCommandHandler)();
TORVEL_CONTROL TorvelCommandHandler TorvelRegisteredCommand(uint16_t command);

// Counters the tests and the fault loops read.
struct TorvelStats {
  int32_t allocCalls;       // HostAlloc and HostRealloc calls so far
  int32_t allocFailures;    // of them, failed by injection
  int32_t liveBlocks;       // blocks handed out and not given back
  int32_t fileOps;          // file operations so far (open, write, print, close, log append)
  int32_t fileFailures;     // of them, failed by injection
  int32_t openStreams;      // streams opened and not closed
  int32_t messages;         // notices, message boxes and alerts shown
  uint32_t smallestFailedAlloc;  // bytes the smallest injected allocation failure asked for
};
TORVEL_CONTROL void TorvelGetStats(TorvelStats* stats);

// How the command's last run went, counted since the previous call (or TorvelConfigure).
struct TorvelRunReport {
  int32_t summaries;          // export summaries the plug-in sent
  int32_t incompleteNotices;  // incomplete-export notices it sent
  int32_t cancelledDialogs;   // dialogs the user left with Esc
  int32_t failedAppends;      // log lines the host could not store
  int32_t unstoredSummaries;  // of them, export summaries: the export is then on record nowhere
};
// Gives the counts and starts counting anew.
TORVEL_CONTROL void TorvelTakeRunReport(TorvelRunReport* report);

// The oldest line for the host program's standard error not yet taken, UTF-8 without a line end:
// each message of the plug-in other than the export summary, quoted, and what the host noticed.
// Copies it into buffer (cut to size) and returns 1; 0 when there is none.
TORVEL_CONTROL int32_t TorvelTakeNote(char* buffer, int32_t size);

// The contract probe (zolt-host --probe): the dialog service hands each dialog run's object to
// inspect once, before the run's first event, and calls every event through event instead of
// calling the object itself. Null functions: no probe.
typedef void (*TorvelDialogInspector)(void* dialog);
typedef int32_t (*TorvelDialogEventCall)(void* dialog, int16_t item, int16_t eventCode);
TORVEL_CONTROL void TorvelSetDialogProbe(TorvelDialogInspector inspect, TorvelDialogEventCall event);

// Ends the transcript and flushes what a user would see.
TORVEL_CONTROL void TorvelFinish();
