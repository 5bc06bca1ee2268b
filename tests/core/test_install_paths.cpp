// The installed data folder is found beside the executable's bin folder, and only when it exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/install_paths.h"

namespace fs = std::filesystem;

TEST(InstallPaths, DataFolderIsShareBesideBinOnlyWhenPresent) {
  fs::path prefix = fs::temp_directory_path() / ("bm_install_" + std::to_string(::getpid()));
  fs::create_directories(prefix / "bin");
  std::ofstream(prefix / "bin" / "brindlemark") << "";
  const std::string exe = (prefix / "bin" / "brindlemark").string();

  EXPECT_EQ(krel_installed_data_dir_for(exe), "") << "a build tree has no share folder";
  fs::create_directories(prefix / "share" / "brindlemark");
  std::string dir = krel_installed_data_dir_for(exe);
  EXPECT_EQ(fs::canonical(dir), fs::canonical(prefix / "share" / "brindlemark"));
  EXPECT_EQ(krel_installed_data_dir_for(""), "");
  EXPECT_EQ(krel_installed_data_dir_for("brindlemark"), "") << "no folder in the name";

  // A test binary is not installed: every file falls back to the build's path.
  EXPECT_EQ(krel_installed_data_file("world/brindlemark.world", "/src/world"), "/src/world");
  fs::remove_all(prefix);
}
