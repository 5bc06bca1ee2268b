// Where an installed program finds the read-only data it ships: <prefix>/share/brindlemark beside
// <prefix>/bin, found from the running executable, so an installed binary never reaches into the
// build or source tree it was made in. Programs run from the build tree fall back to the paths
// their build names.
#pragma once

#include <string>

// The data folder for an executable at exe_path (<exe dir>/../share/brindlemark) when that folder
// exists; empty otherwise.
std::string krel_installed_data_dir_for(const std::string& exe_path);
// The same for the running program (/proc/self/exe).
std::string krel_installed_data_dir();
// <data folder>/relative when the running program is installed and the file is there, else
// fallback (a build-tree path).
std::string krel_installed_data_file(const std::string& relative, const std::string& fallback);
