// What zolt-host asks of the operating system beyond the platform layer: its command line in
// UTF-8, its own folder, entering the host's folder, the libraries' file suffix, and standard
// streams that pass UTF-8 through unchanged. program_os_win.cpp and program_os_posix.cpp are its
// two implementations.
#pragma once

#include <string>
#include <vector>

namespace zolt_host {

// The suffix of a loadable library's file name (".dll", ".so").
extern const char* const kLibrarySuffix;

// The command line as UTF-8 texts (on Windows from the wide command line, so that Polish
// characters in --symbol or --path survive the system's ANSI code page).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The folder of the program's own file, with its closing separator.
std::string ProgramFolder();

// The host program works in its own folder, as the real host does: then a relative folder that
// the plug-in creates and a relative file that the host opens are the same place.
bool EnterFolder(const std::string& folder);

// Standard output and error take bytes as they are: what TORVEL prints is UTF-8 already.
void UseBinaryStandardStreams();

// Ctrl-C (and on Windows Ctrl-Break) ends the process at once with exitCode.
void EndOnInterrupt(int exitCode);

}  // namespace zolt_host
