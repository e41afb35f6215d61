// The command line of zolt-host: what it tells TORVEL (a TorvelSetup) and what the host program
// itself needs (which libraries to load, how often to run the command).
#pragma once

#include <string>
#include <vector>

#include "host/torvel/control.h"

namespace zolt_host {

struct Options {
  // Texts the TorvelSetup points into; they live as long as the Options.
  std::string dataFile, home, today, now, from, to, symbol, path, warehouses, groups;
  std::string excludeCategories, transcript, failOpen, failWrite, failClose, killAt;
  bool autoMode = false, cancel = false, quiet = false, interactive = false;
  // The three lists were given (an empty one too, which TORVEL refuses).
  bool warehousesGiven = false, groupsGiven = false, excludeCategoriesGiven = false;
  bool timeCommand = false;  // --time-command: time each handler call (benchmark)
  int runs = 1;
  int failAlloc = 0, failAllocFrom = 0, failFileOp = 0, failFileOpFrom = 0;
  std::string modulePath;  // ExportZOLT library
  std::string torvelPath;  // TORVEL library
  std::string probePath;   // --probe: the contract probe library
  std::string probeLog;    // --probe-log: its log

  // The setup for TorvelConfigure; valid while this object lives unchanged.
  TorvelSetup Setup() const;
};

enum class ParseResult { kRun, kExit };

// Parses the command line (UTF-8 arguments). kExit with *exitCode set when the program ends
// here: 0 after --help, 2 after a usage error (the message is printed).
ParseResult ParseCommandLine(const std::vector<std::string>& args, Options* options,
                             int* exitCode);

}  // namespace zolt_host
