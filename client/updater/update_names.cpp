/*
 * Checks each file name from the server's list before it becomes a path, gives a copy of it that
 * fits on one log line, and makes the folders that will hold the file. soundpack_name_refusal
 * looks only at the string. make_holding_folders asks the filesystem, checking each step with
 * resolves_inside against the resolved soundpack folder. The update run calls the refusal check
 * when it picks files and the folder step just before each download.
 */
#include "client/updater/update_names.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

const char* soundpack_name_refusal(const std::string& name) {
  if (name.empty()) return "empty name";
  if (name[0] == '/') return "absolute path";
  if (name.find("..") != std::string::npos) return "contains '..'";
  if (name.find('\\') != std::string::npos) return "contains a backslash";
  for (unsigned char c : name) {
    if (c < 32 || c == 127) return "contains a control byte";
  }
  // The updater's own files, however the name spells its way there ("./tmp//x" is "tmp/x").
  std::vector<std::string> parts;
  size_t start = 0;
  // The "<=" also visits the piece after the last slash: "a/b" (size 3) yields "a" (start 0 to 1),
  // then "b", and start becomes 4, which ends the loop.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty()) return "names no file";
  // Only the first component counts, so "sounds/tmp/x" is allowed.
  if (parts[0] == "tmp") return "inside the updater's tmp folder";
  if (parts.size() == 1 &&
      (parts[0] == "download.lck" || parts[0] == "update_manifest.lst" || parts[0] == "update_exclude.lst" ||
       parts[0].rfind("update_manifest.lst.", 0) == 0)) {
    // "update_manifest.lst.<n>.tmp" is how the manifest is saved; a leftover one is removed.
    return "one of the updater's own files";
  }
  // Checked after the component rules, so "tmp/" gets the tmp-folder reason.
  if (name.back() == '/') return "names a folder";
  return nullptr;
}

std::string printable_name(const std::string& name) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : name) {
    // The backslash is escaped as well, so any "\x" in the output is always an escape: byte 0x1b
    // becomes "\x1b" (high nibble 1, low nibble b).
    if (c < 32 || c > 126 || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

bool resolves_inside(const std::string& folder_real, const std::string& path) {
  char resolved[PATH_MAX];
  // realpath fails for a path that does not exist yet, and that counts as outside.
  if (!realpath(path.c_str(), resolved)) return false;
  std::string real(resolved);
  if (real == folder_real) return true;
  std::string prefix = folder_real;
  // The trailing slash keeps a sibling such as "/a/sounds2" from matching the prefix "/a/sounds".
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  return real.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int make_holding_folders(const std::string& folder_real, const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  if (!resolves_inside(folder_real, path)) return -1;
  size_t start = 0;
  while (true) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) break;
    std::string part = name.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    path += part;
    struct stat info {};
    // lstat sees a symbolic link as existing, so mkdir never replaces it. The link is then
    // resolved by resolves_inside, and stat follows it to require a folder. Errors other than
    // ENOENT give 0.
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT || mkdir(path.c_str(), 0700) != 0) return 0;
    } else if (!resolves_inside(folder_real, path)) {
      return -1;
    } else if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return 0;
    }
    path += '/';
  }
  return 1;
}
