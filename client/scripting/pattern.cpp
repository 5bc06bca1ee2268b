/*
 * Compiles patterns with PCRE2 into a compiled_pattern that keeps the source text, the named
 * groups and one match-data block, and matches them under a per-thread match context that caps
 * backtracking and recursion depth. compile builds everything once. match fills the caller's span
 * vector from the ovector. substitute_groups then puts the captured text into an action's $N
 * references. The match data lives inside the pattern, so two matches with the same pattern must
 * not run at the same time.
 */
#include "client/scripting/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// Backtracking budget for one match: a pattern such as (a+)+$ on a long line of a's gives up
// within a few milliseconds instead of running for years.
constexpr uint32_t match_limit = 1000000;
constexpr uint32_t depth_limit = 10000;
constexpr size_t jit_stack_bytes = 512 * 1024;

// One match context and JIT stack for the thread; patterns share them.
struct match_resources {
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jit_stack = nullptr;
  // Each step depends on the one before: with no context, no limits or JIT stack are set, and with
  // no JIT stack the context keeps PCRE2's default JIT stack.
  match_resources() {
    context = pcre2_match_context_create(nullptr);
    if (context == nullptr) return;
    pcre2_set_match_limit(context, match_limit);
    pcre2_set_depth_limit(context, depth_limit);
    jit_stack = pcre2_jit_stack_create(32 * 1024, jit_stack_bytes, nullptr);
    if (jit_stack != nullptr) pcre2_jit_stack_assign(context, nullptr, jit_stack);
  }
  ~match_resources() {
    if (jit_stack != nullptr) pcre2_jit_stack_free(jit_stack);
    if (context != nullptr) pcre2_match_context_free(context);
  }
};

// Built on a thread's first match and freed when that thread ends; if creation failed this is
// null, and pcre2_match then runs with its default limits.
pcre2_match_context* match_context() {
  static thread_local match_resources resources;
  return resources.context;
}

}  // namespace

std::unique_ptr<compiled_pattern> compiled_pattern::compile(std::string_view pattern, std::string* error) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // Options 0 means no UTF mode, so subjects are matched byte by byte.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   0, &error_code, &error_offset, nullptr);
  if (code == nullptr) {
    if (error != nullptr) {
      PCRE2_UCHAR text[256];
      pcre2_get_error_message(error_code, text, sizeof text);
      *error = reinterpret_cast<const char*>(text);
      *error += " at offset " + std::to_string(error_offset);
    }
    return nullptr;
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter does the same work
  std::unique_ptr<compiled_pattern> result(new compiled_pattern);
  result->source_ = std::string(pattern);
  result->code_ = code;
  uint32_t name_count = 0, entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &name_count);
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  // Each name-table entry is the group number as two big-endian bytes, then the NUL-terminated
  // name, padded to entry_size; entry[0]=0 and entry[1]=2 give group 2.
  for (uint32_t i = 0; i < name_count && table != nullptr; ++i) {
    const PCRE2_SPTR entry = table + static_cast<size_t>(i) * entry_size;
    const size_t group = (static_cast<size_t>(entry[0]) << 8) | entry[1];
    result->names_.emplace_back(reinterpret_cast<const char*>(entry + 2), group);
  }
  // Sized from the pattern for the whole match plus every capture group; if creation fails,
  // returning null destroys result, and its destructor frees code_.
  result->data_ = pcre2_match_data_create_from_pattern(code, nullptr);
  if (result->data_ == nullptr) {
    if (error != nullptr) *error = "out of memory";
    return nullptr;
  }
  return result;
}

compiled_pattern::~compiled_pattern() {
  if (data_ != nullptr) pcre2_match_data_free(data_);
  if (code_ != nullptr) pcre2_code_free(code_);
}

match_result compiled_pattern::match(std::string_view subject, std::vector<match_span>& groups) const {
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data_,
                             match_context());
  if (rc == PCRE2_ERROR_NOMATCH) return match_result::no_match;
  if (rc < 0) return match_result::too_costly;  // match, depth, heap or JIT stack limit
  const uint32_t pairs = pcre2_get_ovector_count(data_);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
  // Reset to one unset span per pair before filling, so a group that took no part keeps set=false.
  groups.assign(pairs, match_span{});
  for (uint32_t i = 0; i < pairs; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET || ovector[2 * i + 1] < ovector[2 * i]) continue;  // \K can invert
    groups[i] = {ovector[2 * i], ovector[2 * i + 1], true};
  }
  return match_result::matched;
}

// With text "say $1, $$5" and group 1 spanning "bob", the result is "say bob, $5". A '$' before
// any other character, or at the end, is copied as it is. A missing or unset group adds nothing
// but still uses up its digit.
std::string substitute_groups(std::string_view text, std::string_view subject, const std::vector<match_span>& groups) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next >= '0' && next <= '9') {
        const size_t group = static_cast<size_t>(next - '0');
        // groups must come from matching this same subject; a span ending past it is skipped
        // rather than read.
        if (group < groups.size() && groups[group].set && groups[group].end <= subject.size()) {
          out.append(subject.substr(groups[group].start, groups[group].end - groups[group].start));
        }
        ++i;
        continue;
      }
      if (next == '$') {
        out.push_back('$');
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}
