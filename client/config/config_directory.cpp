/*
 * Finds, creates and enters the per-user configuration folder. choose_path builds the path from
 * the first non-empty of four environment variables. krel_client_set_up_config_directory then
 * requires krel_client_check_config_directory to confirm the folder exists and is writable, and
 * krel_client_cd_to_config_directory makes it the process working directory. Each failure raises a
 * notice and returns an empty string, so callers need only test for "".
 */
#include "client/config/config_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/files.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

// An unset variable and one set to the empty string are treated alike as missing, so an empty
// APPDATA falls through to the next choice instead of producing a path like "/base_name".
const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

// Where the folder goes: APPDATA first, as on the desktop this client started on; then its
// USERPROFILE fallback; then the XDG configuration home of a Linux desktop.
bool choose_path(const char* base_name, krel_string_buffer& path) {
  if (const char* appdata = non_empty_env("APPDATA")) {
    path.append(appdata).append("/").append(base_name);
    return true;
  }
  // The profile fallback appends the roaming application-data subfolder, so USERPROFILE
  // "C:/Users/x" with base_name "cfg" gives "C:/Users/x/AppData/Roaming/cfg".
  if (const char* profile = non_empty_env("USERPROFILE")) {
    library_code_notify(
        "Warning in krel_client_set_up_config_directory(), no %APPDATA% environment variable, attempting to "
        "use %USERPROFILE% instead.", krel_notice_sanity, krel_subsystem_client_configdir);
    path.append(profile).append("/AppData/Roaming/").append(base_name);
    return true;
  }
  if (const char* xdg = non_empty_env("XDG_CONFIG_HOME")) {
    path.append(xdg).append("/").append(base_name);
    return true;
  }
  // Last resort: HOME plus ".config", the usual location when XDG_CONFIG_HOME is unset.
  if (const char* home = non_empty_env("HOME")) {
    path.append(home).append("/.config/").append(base_name);
    return true;
  }
  library_code_notify(
      "Error in krel_client_set_up_config_directory(), no %APPDATA% or %USERPROFILE% environment variables, "
      "cannot continue.", krel_notice_sanity, krel_subsystem_client_configdir);
  return false;
}

}  // namespace

std::string krel_client_set_up_config_directory(const char* base_name) {
  // A null base name is refused before any environment lookup and without a notice.
  if (!base_name) return "";
  krel_string_buffer path;
  if (!choose_path(base_name, path)) return "";
  // The path is handed out only after the folder is known to exist and accept a file; a folder
  // that exists but cannot be written still yields "".
  if (!krel_client_check_config_directory(path.text())) {
    krel_string_buffer warning("Warning in krel_client_set_up_config_directory(), unable to create '");
    warning.append(base_name).append("' directory?");
    library_code_notify(warning.text(), krel_notice_ferr, krel_subsystem_client_configdir);
    return "";
  }
  krel_string_buffer final_notice("krel_client_set_up_config_directory() - got final config directory '");
  final_notice.append(path.text()).append("'");
  library_code_notify(final_notice.text(), krel_notice_info, krel_subsystem_client_configdir);
  return path.text();
}

int krel_client_check_config_directory(const char* path) {
  // A newly created folder gets mode 0700, so only its owner can use it. The notice is raised on
  // success as well, with " [FAIL]" added only on failure, and the result is folded to 1 or 0.
  bool ok = krel_create_and_check_writeable_directory(path, 0700, nullptr) != 0;
  krel_string_buffer checking("Checking config directory: ");
  checking.append(path);
  if (!ok) checking.append(" [FAIL]");
  library_code_notify(checking.text(), krel_notice_info, krel_subsystem_client_configdir);
  return ok ? 1 : 0;
}

std::string krel_client_cd_to_config_directory(const char* base_name, krel_string_buffer* reason) {
  std::string path = krel_client_set_up_config_directory(base_name);
  if (path.empty()) {
    if (reason) reason->append("unable to get at system config directory");
    return "";
  }
  // chdir sets errno only when it fails, so errno is read right after a nonzero return. The three
  // listed causes get their own notice; any other error gets only the reason text.
  if (::chdir(path.c_str()) == 0) return path;
  switch (errno) {
    case EACCES:
      library_code_notify("Error in krel_client_cd_to_config_directory(), failed due to access permissions.", krel_notice_sanity, krel_subsystem_client_configdir);
      break;
    case ENOTDIR:
      library_code_notify("Error in krel_client_cd_to_config_directory(), target path is not a directory.", krel_notice_sanity, krel_subsystem_client_configdir);
      break;
    case ENOENT:
      library_code_notify("Error in krel_client_cd_to_config_directory(), target path does not exist.", krel_notice_sanity, krel_subsystem_client_configdir);
      break;
    default:
      break;
  }
  if (reason) reason->append("unable to access / cd to config working directory");
  return "";
}
