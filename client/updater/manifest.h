// The updater's file lists: one record per file (hash text, size, name), read from the server's
// compressed list and kept locally in "update_manifest.lst"; and the user's exclude list.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct krel_manifest_record {
  std::string hash;  // at least 10 lowercase hexadecimal characters; compared as text only
  int32_t size = 0;
  std::string name;  // relative to the soundpack folder; may hold "/" and blanks
};

enum class manifest_line_kind { record, comment, error };

// One line of either list. Syntax errors raise their notices, naming the context ("file manifest",
// "downloaded data"). The line may hold any byte, NUL included; the name keeps whatever it holds
// and is judged later (update_names.h).
manifest_line_kind parse_manifest_line(const char* context, std::string_view line, krel_manifest_record* record);

// The local manifest: records in list order, found by name.
class mzu_file_manifest {
 public:
  static constexpr int max_line_chars = 1024;

  // 1 when every line was read; 0 when the file is missing or a line is bad (the records read so
  // far are kept).
  int load_file(const char* path);
  // Drops every record whose file under folder is missing or has another size than recorded.
  void verify_manifest(const std::string& folder);
  // 1 when written.
  int save_file(const char* path) const;

  const krel_manifest_record* find(const std::string& name) const;
  // Replaces the hash and size of the record of that name, or inserts a new one at the front.
  void put(const krel_manifest_record& record);
  void remove(const std::string& name);
  // True unless a record of the same name has the same size and hash text.
  bool needs_update(const krel_manifest_record& remote) const;

  size_t size() const { return records_.size(); }
  const std::list<krel_manifest_record>& records() const { return records_; }
  void clear();

 private:
  std::list<krel_manifest_record> records_;
  std::unordered_map<std::string, std::list<krel_manifest_record>::iterator> index_;
};

// Names the user keeps to himself: one per line, compared exactly.
class mzu_exclude_list {
 public:
  // A missing file gives an empty list; 1 when the file was read.
  int load_file(const char* path);
  void add(const std::string& name) { names_.insert(name); }
  bool contains(const std::string& name) const { return names_.count(name) != 0; }
  size_t size() const { return names_.size(); }

 private:
  std::unordered_set<std::string> names_;
};
