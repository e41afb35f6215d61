// The unit-test harness: the test program is the host program and its main module at once.
// HostTest configures the reference host (TORVEL) in-process, then binds the plug-in's import
// table against the host's export directory, exactly as the load-time binding does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/torvel/control.h"

namespace zolt::testing {

// A fresh, empty folder for one test (removed at the end of the test program), in parent.
std::string MakeTempFolder(const std::string& parent = "/tmp");

// Reads a whole file; empty when it does not exist.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);

// Configures TORVEL with setup and binds the plug-in against it. Returns TorvelConfigure's
// result (0, or 2 with the message in *error).
int ConfigureHostAndBind(const TorvelSetup& setup, std::string* error = nullptr);

class HostTest : public ::testing::Test {
 protected:
  // A home folder of its own for every test; setup.home points at it.
  void SetUp() override;
  // Configures the host from `setup` (as the test left it) and binds the plug-in.
  void StartHost();
  TorvelStats Stats() const;

  TorvelSetup setup{};
  std::string home;
};

}  // namespace zolt::testing
