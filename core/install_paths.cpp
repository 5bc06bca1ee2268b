/*
 * Finds the installed read-only data folder from the running executable's resolved path, checking
 * with stat that the folder, and any requested file, exists before returning it. Otherwise callers
 * get an empty string or their own fallback.
 */
#include "core/install_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The link's target, however long (readlink does not say whether it cut the name short).
std::string read_link(const char* path) {
  // Starts at 256 bytes and doubles, since a result that fills the buffer may be cut: a 300-byte
  // target fills 256 and fits at 512. Past 65536 it gives up and returns empty.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = ::readlink(path, buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
    if (buffer.size() >= 65536) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string krel_installed_data_dir_for(const std::string& exe_path) {
  size_t slash = exe_path.rfind('/');
  // An empty path or one without a slash yields empty. "/usr/bin/tool" gives
  // "/usr/bin/../share/brindlemark", which is not normalised.
  if (exe_path.empty() || slash == std::string::npos) return {};
  std::string dir = exe_path.substr(0, slash + 1) + "../share/brindlemark";
  return is_folder(dir) ? dir : std::string();
}

std::string krel_installed_data_dir() { return krel_installed_data_dir_for(read_link("/proc/self/exe")); }

std::string krel_installed_data_file(const std::string& relative, const std::string& fallback) {
  std::string dir = krel_installed_data_dir();
  // The entry must be a regular file, and stat follows links to decide that.
  if (!dir.empty() && is_file(dir + "/" + relative)) return dir + "/" + relative;
  return fallback;
}
