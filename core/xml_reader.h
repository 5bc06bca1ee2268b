// krel_xml_reader: the pull reader for the configuration files' XML subset. The caller asks for
// the next opening tag, reads an element's text (string or integer), or skips an element it does
// not know. Irregularities are library notices (subsystem 105); the reader pops its tag stack
// regardless of mismatches and never gives up on the rest of the input because of one element.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class krel_xml_reader {
 public:
  static constexpr int max_tag_chars = 999;

  krel_xml_reader() = default;
  virtual ~krel_xml_reader() = default;
  krel_xml_reader(const krel_xml_reader&) = delete;
  krel_xml_reader& operator=(const krel_xml_reader&) = delete;

  // The next byte 0..255, or -1 at the end of input.
  virtual int read_byte() = 0;

  // 1 when the declaration line (read by the caller) is acceptable.
  static int check_xml_header_string(const char* line);

  // 1 with the next opening tag's name; 0 at the end, on a closing tag (which is popped), or on
  // an error.
  int read_tag(char* buffer, int capacity);
  // The text of the element just opened; consumes its closing tag.
  int read_data(char* buffer, int capacity);
  int read_data(int* value);
  // Skips everything up to and including the closing tag of the element just opened.
  int skip_data();

  int depth() const { return static_cast<int>(tag_stack_.size()); }
  bool at_end() const { return at_end_; }

 private:
  int next_byte();
  int read_block(char* buffer, int capacity, bool in_tag);
  void push_stack_entry(const char* tag);
  void pop_stack_entry(const char* tag);
  static void compact_string(char* text);
  int read_closing_tag();

  std::vector<std::string> tag_stack_;
  bool at_end_ = false;
};

// Reads a C stream that the caller opened and closes, one byte at a time.
class krel_xml_file_reader : public krel_xml_reader {
 public:
  explicit krel_xml_file_reader(FILE* file);
  int read_byte() override;

 private:
  FILE* file_;
};

// Reads bytes held in memory (tests and fuzzing).
class krel_xml_memory_reader : public krel_xml_reader {
 public:
  krel_xml_memory_reader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  int read_byte() override { return position_ < size_ ? data_[position_++] : -1; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};
