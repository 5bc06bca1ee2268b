// krel_xml_writer: indented, escaped output of the configuration files' small XML subset
// (a declaration line, nested elements without attributes, text leaves). Every irregularity is a
// library notice (subsystem 105); the writer still writes something for every call except a
// null tag or a null text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class krel_xml_writer {
 public:
  static constexpr int max_tag_chars = 999;

  krel_xml_writer() = default;
  virtual ~krel_xml_writer() = default;
  krel_xml_writer(const krel_xml_writer&) = delete;
  krel_xml_writer& operator=(const krel_xml_writer&) = delete;

  // Writes the text unchanged; 1 on success.
  virtual int write_raw(const char* text) = 0;

  int write_header();
  int write_tag(const char* name, bool line_break, const char* attributes = nullptr);
  int write_string(const char* text);
  int end_tag(const char* name, bool indent);
  int write_newline() { return note(write_raw("\n")); }

  // Conveniences for the common shapes: a one-line leaf, and a container's opening tag.
  int write_leaf(const char* name, const char* text);
  int write_leaf(const char* name, int value);

  int depth() const { return depth_; }
  // True once any write failed (a full disk, a closed stream): the output is incomplete.
  bool failed() const { return failed_; }

 protected:
  int note(int result) {
    if (!result) failed_ = true;
    return result;
  }

 private:
  int write_indent(int levels);

  int depth_ = 0;
  std::vector<std::string> tag_stack_;
  bool failed_ = false;
};

// Writes to a C stream that the caller opened and closes.
class krel_xml_file_writer : public krel_xml_writer {
 public:
  explicit krel_xml_file_writer(FILE* file);
  int write_raw(const char* text) override;

 private:
  FILE* file_;
};

// Collects the output in memory (tests, and callers that write the file themselves).
class krel_xml_string_writer : public krel_xml_writer {
 public:
  int write_raw(const char* text) override {
    if (!text) return 0;
    output_ += text;
    return 1;
  }
  const std::string& output() const { return output_; }

 private:
  std::string output_;
};
