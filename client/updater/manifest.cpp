/*
 * Parses, holds and writes the updater's file lists. parse_manifest_line turns one text line into
 * a hash, size and name record. mzu_file_manifest keeps its records in a std::list and indexes
 * them by name in an unordered_map of list iterators. That keeps order and lookup together, and
 * iterators stay valid while other records come and go. load_file, verify_manifest and save_file
 * move the list between disk and memory, and mzu_exclude_list is a name set read from its own
 * file.
 */
#include "client/updater/manifest.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/files.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"

namespace {

constexpr int subsystem = krel_subsystem_updater;
// Cap in characters on the hash and name fields; the name is cut to this length.
constexpr size_t max_field_chars = 5999;

bool is_space(char c) { return c == ' ' || c == '\t'; }
bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Copies the line through a string buffer because the view need not end in a NUL. Always returns
// error, so callers can return its result directly.
manifest_line_kind syntax_error(const char* context, const char* what, std::string_view line) {
  krel_string_buffer text("Syntax error in ");
  text.append(context ? context : "(null)").append(" - ").append(what).append(" for line:");
  library_code_notify(text.text(), krel_notice_ferr, subsystem);
  krel_string_buffer copy;
  copy.append(line.data(), line.size());
  library_code_notify(copy.text(), krel_notice_ferr, subsystem);
  return manifest_line_kind::error;
}

}  // namespace

// Example: "  0123456789abcdef -42 sounds/a b.wav" skips the two blanks and gives hash
// "0123456789abcdef", size -42 and name "sounds/a b.wav". The record is written only after every
// field has passed.
manifest_line_kind parse_manifest_line(const char* context, std::string_view line, krel_manifest_record* record) {
  size_t i = 0;
  while (i < line.size() && is_space(line[i])) ++i;
  // An empty line, a line of only spaces and tabs, or a '#' after blanks counts as a comment,
  // never an error.
  if (i == line.size() || line[i] == '#') return manifest_line_kind::comment;

  size_t hash_start = i;
  while (i < line.size() && !is_space(line[i]) && line[i] != '\n' && i - hash_start < max_field_chars) ++i;
  std::string_view hash = line.substr(hash_start, i - hash_start);
  // Only the first 10 characters are checked for lowercase hex; the rest of the token up to the
  // next blank is kept as it is.
  bool hash_ok = hash.size() >= 10;
  for (size_t k = 0; hash_ok && k < 10; ++k) hash_ok = is_lower_hex(hash[k]);
  if (!hash_ok) return syntax_error(context, "bad or missing hash field", line);

  while (i < line.size() && is_space(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  if (i >= line.size() || !is_digit(line[i])) return syntax_error(context, "bad or missing file size", line);
  int64_t size = 0;
  // Because the check runs after each digit, size is at most INT32_MAX before the next digit and
  // at most 21474836479 after it, so int64_t never overflows. "2147483648" fails at its last
  // digit, and so does "-2147483648".
  for (; i < line.size() && is_digit(line[i]); ++i) {
    size = size * 10 + (line[i] - '0');
    // Sizes are 32-bit; a longer number is as unreadable as a missing one.
    if (size > INT32_MAX) return syntax_error(context, "bad or missing file size", line);
  }

  while (i < line.size() && is_space(line[i])) ++i;
  // A size with nothing after it is an error. The name is the rest of the line, inner blanks
  // included.
  if (i >= line.size()) return syntax_error(context, "missing file name", line);
  record->hash.assign(hash);
  record->size = static_cast<int32_t>(negative ? -size : size);
  record->name.assign(line.substr(i, max_field_chars));
  return manifest_line_kind::record;
}

void mzu_file_manifest::clear() {
  records_.clear();
  index_.clear();
}

// The pointer is to a list node, which stays put until that record is removed or the manifest is
// cleared.
const krel_manifest_record* mzu_file_manifest::find(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &*it->second;
}

// A known name keeps its place in the list. Only a new name goes to the front, ahead of any
// records read from file.
void mzu_file_manifest::put(const krel_manifest_record& record) {
  auto it = index_.find(record.name);
  if (it != index_.end()) {
    it->second->hash = record.hash;
    it->second->size = record.size;
    return;
  }
  records_.push_front(record);
  index_[record.name] = records_.begin();
}

void mzu_file_manifest::remove(const std::string& name) {
  auto it = index_.find(name);
  if (it == index_.end()) return;
  // Erases the list node through the stored iterator before erasing the map entry that holds it.
  records_.erase(it->second);
  index_.erase(it);
}

// Example: a local record of size 100 with hash "abc…" against a remote one of size 100 with the
// same hash text gives false. A different size, a different hash or no local record gives true.
bool mzu_file_manifest::needs_update(const krel_manifest_record& remote) const {
  const krel_manifest_record* local = find(remote.name);
  return !(local && local->size == remote.size && local->hash == remote.hash);
}

int mzu_file_manifest::load_file(const char* path) {
  clear();
  FILE* file = path ? krel_fopen(path, "rb") : nullptr;
  if (!file) return 0;
  // Lines longer than the buffer are handled by fget_line; the parser sees at most max_line_chars
  // characters.
  char line[max_line_chars + 1];
  int ok = 1;
  while (fget_line(file, line, sizeof line) > 0) {
    krel_manifest_record record;
    manifest_line_kind kind = parse_manifest_line("file manifest", line, &record);
    if (kind == manifest_line_kind::error) {
      ok = 0;
      break;
    }
    if (kind != manifest_line_kind::record) continue;
    // Read records keep their file order; a repeated name keeps its first values.
    if (index_.count(record.name)) continue;
    records_.push_back(record);
    // Points the index at the element just appended.
    index_[record.name] = std::prev(records_.end());
  }
  krel_fclose(file);
  return ok;
}

void mzu_file_manifest::verify_manifest(const std::string& folder) {
  for (auto it = records_.begin(); it != records_.end();) {
    std::string path = folder;
    // Adds a slash only when the folder lacks one: "pack" plus "a.wav" gives "pack/a.wav", and ""
    // plus "a.wav" gives "a.wav".
    if (!path.empty() && path.back() != '/') path += '/';
    path += it->name;
    krel_file_info info;
    // A name holding a NUL would be cut short by c_str() and name another file, so such a record
    // is dropped instead of checked.
    if (path.find('\0') == std::string::npos && krel_filename_get_file_info(path.c_str(), &info) && info.is_file &&
        info.size == it->size) {
      ++it;
      continue;
    }
    // The map entry goes first, because it->name lives in the list node that the next step frees.
    index_.erase(it->name);
    it = records_.erase(it);
  }
}

int mzu_file_manifest::save_file(const char* path) const {
  // Written beside the old list and renamed over it once on the disk: a crash or a full disk
  // mid-save leaves the previous list whole rather than a truncated one that forgets files.
  krel_atomic_file_writer writer(path);
  FILE* file = path ? writer.open() : nullptr;
  if (!file) {
    krel_string_buffer text("Error in mzu_file_manifest::save_file() - unable to save file '");
    text.append(path ? path : "(null)").append("'.");
    library_code_notify(text.text(), krel_notice_ferr, subsystem);
    return 0;
  }
  bool ok = std::fputs("# This is an automatically generated file - do not modify\n"
                       "# It contains a list of the files currently managed by the\n"
                       "# updater.  Changing or deleting it may cause your next\n"
                       "# update to download far more things than it needs.\n"
                       "\n",
                       file) >= 0;
  for (const auto& record : records_) {
    // A short hash only raises a warning; the record is still written.
    if (record.hash.size() < 20) {
      krel_string_buffer text("Error in mzu_file_manifest::save_file(), file '");
      text.append(record.name.c_str()).append("' had short hash len of ");
      text.append_int(static_cast<long long>(record.hash.size())).append(".\n");
      library_code_notify(text.text(), krel_notice_fwarn, subsystem);
    }
    // %10d pads the size to ten columns, for example "        42". parse_manifest_line skips those
    // blanks when the file is read back.
    if (std::fprintf(file, "%s %10d %s\n", record.hash.c_str(), record.size, record.name.c_str()) < 0) ok = false;
  }
  // Commits only when every write succeeded; otherwise abandon() discards the new file and the
  // previous list stays in place.
  if (ok) {
    ok = writer.commit() == 1;
  } else {
    writer.abandon();
  }
  if (!ok) {
    krel_string_buffer text("Error in mzu_file_manifest::save_file() - unable to save file '");
    text.append(path).append("'.");
    library_code_notify(text.text(), krel_notice_ferr, subsystem);
  }
  return ok ? 1 : 0;
}

int mzu_exclude_list::load_file(const char* path) {
  names_.clear();
  FILE* file = path ? krel_fopen(path, "rb") : nullptr;
  if (!file) return 0;
  char line[5999 + 1];
  while (fget_line(file, line, sizeof line) > 0) {
    // Strips only leading blanks; trailing blanks stay part of the name, because contains()
    // compares exactly.
    const char* name = line;
    while (is_space(*name)) ++name;
    if (!*name || *name == '#') continue;
    names_.insert(name);
  }
  krel_fclose(file);
  // A file that cannot be opened returns 0 and leaves the set empty, because names_ was cleared
  // first.
  return 1;
}
