// zolt-host's command line (CLI11). The reference host's own options map one to one to fields of
// TorvelSetup; TORVEL checks their contents (dates, lists, fault specifications) when it is
// configured, so that the tests that configure it in-process get the same checks.
#include "host/zolt_host/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "host/platform/program_os.h"

namespace zolt_host {

namespace {

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// A number on the command line is written in decimal digits and nothing else: no sign, no blank,
// no 0x or 0b prefix (CLI11 alone takes "0x10" as 16 and "010" as 8). The text is then given to
// CLI11 without its leading zeros, so that its conversion reads it as decimal too.
CLI::Validator DecimalNumber(long long smallest, long long largest) {
  const std::string range = std::to_string(smallest) + " to " + std::to_string(largest);
  return CLI::Validator(
      [smallest, largest, range](std::string& text) -> std::string {
        const std::string wanted = "'" + text + "' is not a decimal number from " + range;
        if (text.empty() || text.size() > 18) return wanted;
        long long value = 0;
        for (char c : text) {
          if (c < '0' || c > '9') return wanted;
          value = value * 10 + (c - '0');
        }
        if (value < smallest || value > largest) return wanted;
        text = std::to_string(value);
        return std::string();
      },
      "DECIMAL " + range);
}

// A list option given with nothing in it is a list of no numbers: refused as " , " is, rather
// than taken as not given.
const char* ListOrNull(const std::string& text, bool given) {
  return given ? text.c_str() : nullptr;
}

}  // namespace

TorvelSetup Options::Setup() const {
  TorvelSetup s{};
  s.dataFile = OrNull(dataFile);
  s.home = OrNull(home);
  s.today = OrNull(today);
  s.now = OrNull(now);
  s.autoMode = autoMode ? 1 : 0;
  s.cancel = cancel ? 1 : 0;
  s.from = OrNull(from);
  s.to = OrNull(to);
  s.symbol = OrNull(symbol);
  s.path = OrNull(path);
  s.warehouses = ListOrNull(warehouses, warehousesGiven);
  s.groups = ListOrNull(groups, groupsGiven);
  s.excludeCategories = ListOrNull(excludeCategories, excludeCategoriesGiven);
  s.transcript = OrNull(transcript);
  s.quiet = quiet ? 1 : 0;
  s.failAllocAt = failAllocFrom ? failAllocFrom : failAlloc;
  s.failAllocPersist = failAllocFrom ? 1 : 0;
  s.failOpen = OrNull(failOpen);
  s.failWrite = OrNull(failWrite);
  s.failClose = OrNull(failClose);
  s.failFileOpAt = failFileOpFrom ? failFileOpFrom : failFileOp;
  s.failFileOpPersist = failFileOpFrom ? 1 : 0;
  s.interactive = interactive ? 1 : 0;
  s.killAt = OrNull(killAt);
  return s;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args, Options* o, int* exitCode) {
  CLI::App app{"zolt-host: the reference host program. Loads TORVEL and the ExportZOLT plug-in, "
               "initialises the plug-in, runs its menu command and removes it again.",
               "zolt-host"};
  app.footer("Exit codes: 0 the command ran and every run completed its export (or the dialog was "
             "cancelled); 1 the plug-in registered no command; 2 bad usage or a bad data set; "
             "3 the plug-in refused this host; 4 a library could not be loaded; 5 the command "
             "ran but a run did not complete its export; 6 a call through --probe broke the "
             "contract; 130 the user pressed Ctrl-C. See docs/reference-host.md.\n");
  // What the host holds and what its user does.
  app.add_option("--data", o->dataFile, "host data set (JSON); default: empty tables");
  app.add_option("--home", o->home, "the host's folder; default: the current folder");
  app.add_option("--today", o->today, "the host clock's date, YYYY-MM-DD (0001-01-08 to 9999-12-31)");
  app.add_option("--now", o->now, "the host clock's time, HH:MM:SS");
  app.add_flag("--auto", o->autoMode, "automatic mode: no user, no dialog, no notice boxes");
  app.add_option("--runs", o->runs, "run the command N times")
      ->transform(DecimalNumber(0, 1000000));
  app.add_flag("--cancel", o->cancel, "the user leaves the dialog with Esc instead of F12");
  app.add_option("--from", o->from, "typed period start, YYYY-MM-DD (or as the input takes it: YYYYMMDD, DD.MM.YYYY)");
  app.add_option("--to", o->to, "typed period end, YYYY-MM-DD (or YYYYMMDD, DD.MM.YYYY)");
  app.add_option("--symbol", o->symbol, "typed user symbol");
  app.add_option("--path", o->path, "typed output folder");
  app.add_option("--warehouses", o->warehouses, "F2: pick these warehouses (1,3,5-9 | all | none)");
  app.add_option("--groups", o->groups, "F3: pick these product groups (1,3,5-9 | all | none)");
  app.add_option("--exclude-categories", o->excludeCategories, "F4: leave these categories out");
  app.add_option("--transcript", o->transcript, "write every event a user would see as JSON lines");
  app.add_flag("--quiet", o->quiet, "print nothing of what a user would see");
  app.add_flag("--time-command", o->timeCommand,
               "time each run of the command and its memory (one line on stderr per run)");
  // A person at the keyboard instead of the scripted answers above (native build).
  auto* interactive = app.add_flag("--interactive", o->interactive,
                                   "a person answers the dialog, the pickers and the boxes at the terminal");
  for (const char* scripted : {"--auto", "--cancel", "--from", "--to", "--symbol", "--path",
                               "--warehouses", "--groups", "--exclude-categories"})
    interactive->excludes(app.get_option(scripted));
  // Which libraries.
  app.add_option("--module", o->modulePath, "the plug-in library; default: next to zolt-host");
  app.add_option("--torvel", o->torvelPath, "the TORVEL library; default: next to zolt-host");
  app.add_option("--probe", o->probePath,
                 "call the plug-in through the contract probe library (ZoltProbe.dll)");
  app.add_option("--probe-log", o->probeLog,
                 "the probe's log of its calls; default: ZoltProbe.log in the host's folder");
  // Fault injection.
  auto* failAlloc = app.add_option("--fail-alloc", o->failAlloc, "the N-th allocation fails")
                        ->transform(DecimalNumber(1, 2147483647));
  app.add_option("--fail-alloc-from", o->failAllocFrom, "every allocation from the N-th on fails")
      ->transform(DecimalNumber(1, 2147483647))
      ->excludes(failAlloc);
  app.add_option("--fail-open", o->failOpen, "NAME[:N]: the N-th (default first) open of NAME fails");
  app.add_option("--fail-write", o->failWrite, "NAME:N: the N-th write to NAME fails");
  app.add_option("--fail-close", o->failClose,
                 "NAME[:N]: the N-th (default first) close of NAME fails");
  app.add_option("--kill-at", o->killAt,
                 "OPERATION:NAME[:N]: the process ends at once, as by kill -9, just before the N-th "
                 "(default first) open, close or append of NAME");
  auto* failFileOp = app.add_option("--fail-file-op", o->failFileOp, "the N-th file operation fails")
                         ->transform(DecimalNumber(1, 2147483647));
  app.add_option("--fail-file-op-from", o->failFileOpFrom,
                 "every file operation from the N-th on fails")
      ->transform(DecimalNumber(1, 2147483647))
      ->excludes(failFileOp);

  std::vector<std::string> reversed(args.rbegin(), args.rend() - (args.empty() ? 0 : 1));
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    *exitCode = 0;
    return ParseResult::kExit;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "zolt-host: %s\n", e.what());
    *exitCode = 2;
    return ParseResult::kExit;
  }
  o->warehousesGiven = app.count("--warehouses") > 0;
  o->groupsGiven = app.count("--groups") > 0;
  o->excludeCategoriesGiven = app.count("--exclude-categories") > 0;
  // In automatic mode there is no dialog, so what the user would do in it cannot take effect.
  std::string dialogOnly;
  for (const char* name : {"--from", "--to", "--symbol", "--path", "--warehouses", "--groups",
                           "--exclude-categories", "--cancel"})
    if (app.count(name) > 0) dialogOnly += std::string(dialogOnly.empty() ? "" : ", ") + name;
  if (o->autoMode && !dialogOnly.empty()) {
    std::fprintf(stderr, "zolt-host: --auto: there is no dialog in automatic mode, so %s cannot "
                 "take effect\n", dialogOnly.c_str());
    *exitCode = 2;
    return ParseResult::kExit;
  }
  if (o->modulePath.empty()) o->modulePath = ProgramFolder() + "ExportZOLT" + kLibrarySuffix;
  if (o->torvelPath.empty()) o->torvelPath = ProgramFolder() + "TORVEL" + kLibrarySuffix;
  return ParseResult::kRun;
}

}  // namespace zolt_host
