// The updater's lists without a network: manifest lines, the local manifest file, the exclude
// list, the names it refuses, the folders it makes, and the inflating list reader fed whole and a
// byte at a time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/updater/manifest.h"
#include "client/updater/manifest_fetch.h"
#include "client/updater/update_names.h"
#include "core/files.h"
#include "tests/http/http_peers.h"
#include "tests/support/log_capture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Resolves symlinks with realpath into a PATH_MAX buffer; a path that cannot be resolved gives an
// empty string.
std::string real(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Flattens each record to "hash|size|name" so whole lists compare in one expectation and print
// readably on failure.
std::vector<std::string> names_of(const std::vector<krel_manifest_record>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.hash + "|" + std::to_string(r.size) + "|" + r.name);
  return out;
}

// The list inflated from compressed in one piece and a byte at a time; both must agree.
std::vector<std::string> inflate_both_ways(const std::string& compressed, int* result,
                                           const krel_manifest_limits& limits = krel_manifest_limits()) {
  krel_manifest_inflater whole(limits);
  int ok_whole = whole.feed(reinterpret_cast<const unsigned char*>(compressed.data()),
                            static_cast<int>(compressed.size()));
  // finish() runs only after a successful feed, so a feed failure stays the result.
  if (ok_whole) ok_whole = whole.finish();
  krel_manifest_inflater bytewise(limits);
  int ok_bytes = 1;
  // Stops at the first byte whose feed fails, as the whole-input path does.
  for (size_t i = 0; i < compressed.size() && ok_bytes; ++i) {
    ok_bytes = bytewise.feed(reinterpret_cast<const unsigned char*>(compressed.data()) + i, 1);
  }
  if (ok_bytes) ok_bytes = bytewise.finish();
  // Both runs must agree on success and records, which exercises every split point of the
  // compressed stream.
  EXPECT_EQ(ok_whole, ok_bytes);
  EXPECT_EQ(names_of(whole.records()), names_of(bytewise.records()));
  *result = ok_whole;
  return names_of(whole.records());
}

}  // namespace

TEST(ManifestLine, RecordsCommentsAndSyntaxErrors) {
  struct line_case {
    const char* line;
    manifest_line_kind kind;
    const char* fields;  // hash|size|name for records, or the notice for errors
  };
  // Per the table: leading whitespace is skipped, a hash of at least ten characters needs its
  // first ten in 0-9 or a-f, later hash characters may be anything up to whitespace, the size may
  // carry a sign but must fit (eleven nines do not), and the name keeps inner and trailing spaces.
  const std::vector<line_case> cases = {
      {"0123456789 100 sound name.ogg", manifest_line_kind::record, "0123456789|100|sound name.ogg"},
      {" \t abcdef0123456789abcdef0123456789 \t 42 \t dir/x.ogg ", manifest_line_kind::record,
       "abcdef0123456789abcdef0123456789|42|dir/x.ogg "},
      {"0123456789abcdefXYZ +7 a", manifest_line_kind::record, "0123456789abcdefXYZ|7|a"},
      {"0123456789 -3 a", manifest_line_kind::record, "0123456789|-3|a"},
      {"", manifest_line_kind::comment, ""},
      {"   \t ", manifest_line_kind::comment, ""},
      {"  # a comment", manifest_line_kind::comment, ""},
      {"0123456789ABCDEF 100 a", manifest_line_kind::record, "0123456789ABCDEF|100|a"},
      {"01234A6789 100 a", manifest_line_kind::error, "bad or missing hash field for line:"},
      {"012345678 100 a", manifest_line_kind::error, "bad or missing hash field for line:"},
      {"0123456789 x100 a", manifest_line_kind::error, "bad or missing file size for line:"},
      {"0123456789 - a", manifest_line_kind::error, "bad or missing file size for line:"},
      {"0123456789 99999999999 a", manifest_line_kind::error, "bad or missing file size for line:"},
      {"0123456789", manifest_line_kind::error, "bad or missing file size for line:"},
      {"0123456789 100", manifest_line_kind::error, "missing file name for line:"},
      {"0123456789 100   ", manifest_line_kind::error, "missing file name for line:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh capture per case, so the log holds only this line's notice.
    log_capture log;
    krel_manifest_record record;
    manifest_line_kind kind = parse_manifest_line("test data", c.line, &record);
    EXPECT_EQ(static_cast<int>(kind), static_cast<int>(c.kind));
    if (kind == manifest_line_kind::record) {
      EXPECT_EQ(record.hash + "|" + std::to_string(record.size) + "|" + record.name, c.fields);
    } else if (kind == manifest_line_kind::error) {
      // The notice names the source passed as the first argument, "test data", followed by the
      // line itself.
      EXPECT_TRUE(contains(log.text(), std::string("Syntax error in test data - ") + c.fields)) << log.text();
      EXPECT_TRUE(contains(log.text(), c.line)) << "the line itself follows";
    }
  }
}

TEST(ManifestFile, SaveLoadOrderShortHashesAndVerification) {
  temp_dir dir;
  mzu_file_manifest manifest;
  manifest.put({"aaaaaaaaaaaaaaaaaaaaaaaa", 3, "one.ogg"});
  manifest.put({"bbbbbbbbbb", 5, "sub dir/two.ogg"});  // inserted at the front
  manifest.put({"cccccccccccccccccccccccc", 3, "one.ogg"});  // replaces in place
  log_capture log;
  ASSERT_EQ(manifest.save_file(dir.file("update_manifest.lst").c_str()), 1);
  // The ten-character hash is logged as short, yet the save still returns 1 and writes the record.
  EXPECT_TRUE(contains(log.text(), "Error in mzu_file_manifest::save_file(), file 'sub dir/two.ogg' had short hash len of 10.\n"));
  // Each record is written as hash, one space, the size right-aligned in ten columns, a space and
  // the name, under a fixed header.
  EXPECT_EQ(read_file(dir.file("update_manifest.lst")),
            "# This is an automatically generated file - do not modify\n"
            "# It contains a list of the files currently managed by the\n"
            "# updater.  Changing or deleting it may cause your next\n"
            "# update to download far more things than it needs.\n"
            "\n"
            "bbbbbbbbbb          5 sub dir/two.ogg\n"
            "cccccccccccccccccccccccc          3 one.ogg\n");

  mzu_file_manifest loaded;
  ASSERT_EQ(loaded.load_file(dir.file("update_manifest.lst").c_str()), 1);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded.records().front().name, "sub dir/two.ogg");
  // needs_update is false only when name, hash and size all match a listed record.
  EXPECT_FALSE(loaded.needs_update({"cccccccccccccccccccccccc", 3, "one.ogg"}));
  EXPECT_TRUE(loaded.needs_update({"dddddddddddddddddddddddd", 3, "one.ogg"}));
  EXPECT_TRUE(loaded.needs_update({"cccccccccccccccccccccccc", 4, "one.ogg"}));
  EXPECT_TRUE(loaded.needs_update({"cccccccccccccccccccccccc", 3, "three.ogg"}));

  // Only the file that is there with its recorded size stays listed.
  write_file(dir.file("one.ogg"), "abc");
  mkdir(dir.file("sub dir").c_str(), 0700);
  write_file(dir.file("sub dir/two.ogg"), "too long");
  // The directory argument ends with "/". two.ogg holds 8 bytes against 5 recorded and is dropped;
  // one.ogg holds 3 and stays.
  loaded.verify_manifest(dir.path() + "/");
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded.records().front().name, "one.ogg");

  // A bad line ends loading; what came before it is kept.
  write_file(dir.file("bad.lst"), "0123456789 1 first\nnot a line\n0123456789 2 third\n");
  // Loading replaces the earlier contents: one.ogg is gone, "first" is kept, and the bad second
  // line stops the read before "third".
  EXPECT_EQ(loaded.load_file(dir.file("bad.lst").c_str()), 0);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded.records().front().name, "first");
  // A missing file returns 0 and leaves the list empty.
  EXPECT_EQ(loaded.load_file(dir.file("missing.lst").c_str()), 0);
  EXPECT_EQ(loaded.size(), 0u);
}

// The fclose of the save's stream fails, as on a full disk: the list saved before stays whole.
int failing_fclose(FILE* file) {
  // The real stream is closed first, so only the reported result fails.
  std::fclose(file);
  errno = ENOSPC;
  return EOF;
}

TEST(ManifestFile, AFailedSaveLeavesThePreviousListWholeAndNoTemporaryFile) {
  temp_dir dir;
  std::string path = dir.file("update_manifest.lst");
  mzu_file_manifest manifest;
  manifest.put({"aaaaaaaaaaaaaaaaaaaaaaaa", 3, "one.ogg"});
  ASSERT_EQ(manifest.save_file(path.c_str()), 1);
  std::string before = read_file(path);
  manifest.put({"bbbbbbbbbbbbbbbbbbbbbbbb", 4, "two.ogg"});
  {
    log_capture log;
    // The second argument is the fclose hook; it is restored before any further save so later
    // saves close normally.
    krel_set_file_hooks(nullptr, &failing_fclose);
    EXPECT_EQ(manifest.save_file(path.c_str()), 0);
    krel_set_file_hooks(nullptr, nullptr);
    EXPECT_TRUE(contains(log.text(), "Error in mzu_file_manifest::save_file() - unable to save file '")) << log.text();
  }
  // The earlier list is byte for byte unchanged.
  EXPECT_EQ(read_file(path), before);
  std::vector<std::string> left;
  // Only the list itself is left, so no temporary file from the failed save remains.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"update_manifest.lst"});
  // The next save goes through.
  ASSERT_EQ(manifest.save_file(path.c_str()), 1);
  mzu_file_manifest loaded;
  ASSERT_EQ(loaded.load_file(path.c_str()), 1);
  EXPECT_EQ(loaded.size(), 2u);
}

TEST(ManifestFile, ExcludeListLines) {
  temp_dir dir;
  // Lines holding a leading-whitespace "#" are comments, leading whitespace and a trailing CR are
  // dropped, the blank line is skipped and the last line counts without a newline.
  write_file(dir.file("update_exclude.lst"), "# mine\n  #not.ogg\n  keep me.ogg\n\n\tother.ogg\r\nCase.ogg");
  mzu_exclude_list exclude;
  ASSERT_EQ(exclude.load_file(dir.file("update_exclude.lst").c_str()), 1);
  EXPECT_TRUE(exclude.contains("keep me.ogg"));
  EXPECT_TRUE(exclude.contains("other.ogg"));
  EXPECT_TRUE(exclude.contains("Case.ogg"));
  // Matching is case-sensitive.
  EXPECT_FALSE(exclude.contains("case.ogg"));
  EXPECT_FALSE(exclude.contains("#not.ogg"));
  EXPECT_FALSE(exclude.contains("not.ogg"));
  EXPECT_EQ(exclude.size(), 3u);
  // A missing file returns 0 and empties the list.
  EXPECT_EQ(exclude.load_file(dir.file("none.lst").c_str()), 0);
  EXPECT_EQ(exclude.size(), 0u);
}

TEST(UpdateNames, UnsafeNamesAreRefused) {
  // Refused per the table: empty, absolute, any "..", backslashes, control bytes, NUL and DEL,
  // trailing slashes, the updater's own list, lock and temporary names at the top level, and a
  // top-level tmp folder; download.lck inside a subfolder is accepted.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ok.ogg", true},
      {"dir/sub dir/ok one.ogg", true},
      {"tmpfile.ogg", true},
      {"dir/download.lck", true},
      {"", false},
      {"/etc/passwd", false},
      {"../escape.ogg", false},
      {"dir/../../escape.ogg", false},
      {"a..b.ogg", false},
      {"dir\\..\\x.ogg", false},
      {std::string("nul\0byte.ogg", 12), false},
      {"line\nfeed.ogg", false},
      {"carriage\r", false},
      {"bell\a.ogg", false},
      {"del\x7f.ogg", false},
      {"download.lck", false},
      {"./download.lck", false},
      {"update_manifest.lst", false},
      {"update_exclude.lst", false},
      {"update_manifest.lst.123.tmp", false},
      {"tmp/update.tmp", false},
      {".//tmp/x.ogg", false},
      {"tmp", false},
      {"dir/", false},
      {"./", false},
  };
  for (const auto& [name, safe] : cases) {
    // Traced through printable_name so control bytes show escaped in the failure output.
    SCOPED_TRACE(printable_name(name));
    EXPECT_EQ(soundpack_name_refusal(name) == nullptr, safe);
  }
  // Non-printable bytes become \x with two lowercase hex digits: newline \x0a, NUL \x00, 0xff
  // \xff.
  EXPECT_EQ(printable_name(std::string("a\nb\0c\xff", 6)), "a\\x0ab\\x00c\\xff");
}

TEST(UpdateNames, HoldingFoldersStayInsideTheSoundpackFolder) {
  temp_dir dir;
  std::string folder = dir.file("soundpack/");
  std::string outside = dir.file("outside");
  mkdir(folder.c_str(), 0700);
  mkdir(outside.c_str(), 0700);
  // escape points outside the soundpack folder; alias points at inner, which is created just
  // after.
  ASSERT_EQ(symlink(outside.c_str(), dir.file("soundpack/escape").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("soundpack/inner").c_str(), dir.file("soundpack/alias").c_str()), 0);
  mkdir(dir.file("soundpack/inner").c_str(), 0700);
  std::string folder_real = real(folder);

  // Both the real and the given form of the folder are passed; success returns 1 and creates a/b.
  EXPECT_EQ(make_holding_folders(folder_real, folder, "a/b/c.ogg"), 1);
  struct stat info {};
  EXPECT_EQ(stat(dir.file("soundpack/a/b").c_str(), &info), 0);
  EXPECT_EQ(make_holding_folders(folder_real, folder, "top.ogg"), 1);
  EXPECT_EQ(make_holding_folders(folder_real, folder, "alias/x.ogg"), 1) << "a link that stays inside is fine";
  // A path whose parent runs through a link out of the folder gives -1 whether or not the deeper
  // folder exists.
  EXPECT_EQ(make_holding_folders(folder_real, folder, "escape/new/x.ogg"), -1);
  EXPECT_EQ(make_holding_folders(folder_real, folder, "escape/x.ogg"), -1);
  EXPECT_FALSE(file_exists(outside + "/new")) << "nothing is made outside";
  write_file(dir.file("soundpack/plain"), "x");
  // A plain file where a folder is needed gives 0 rather than -1.
  EXPECT_EQ(make_holding_folders(folder_real, folder, "plain/x.ogg"), 0);
}

TEST(ManifestInflater, GzipAndZlibListsWholeAndByteAtATime) {
  // Covers a comment, a blank line, leading whitespace, a name with a space and a final line
  // without a newline.
  const std::string list =
      "# list\n0123456789abcdef0123 100 a.ogg\n\n  fedcba9876543210fedc 7 dir/b c.ogg\n0123456789 1 last";
  const std::vector<std::string> expected = {"0123456789abcdef0123|100|a.ogg", "fedcba9876543210fedc|7|dir/b c.ogg",
                                             "0123456789|1|last"};
  for (bool gzip : {true, false}) {
    SCOPED_TRACE(gzip ? "gzip" : "zlib");
    int result = 0;
    EXPECT_EQ(inflate_both_ways(compress_bytes(list, gzip), &result), expected);
    EXPECT_EQ(result, 1);
  }
  // Names keep every byte, NUL included, so the updater can judge them.
  int result = 0;
  // Seventeen input bytes; the flattened record is 10 hash + "|1|" + "a\0b" = 16 characters, the
  // newline excluded.
  auto with_nul = inflate_both_ways(compress_bytes(std::string("0123456789 1 a\0b\n", 17), true), &result);
  ASSERT_EQ(with_nul.size(), 1u);
  EXPECT_EQ(with_nul[0], std::string("0123456789|1|a\0b", 16));
}

TEST(ManifestInflater, BadListsFailAndKeepNothing) {
  struct bad_case {
    const char* name;
    std::string compressed;
    krel_manifest_limits limits;
    const char* notice;
  };
  krel_manifest_limits small_records;
  small_records.max_records = 2;
  std::string good = compress_bytes("0123456789 1 a\n0123456789 2 b\n0123456789 3 c\n", true);
  std::string corrupt = good;
  // Two bytes in the middle are flipped so the stream no longer inflates; its notice is empty, so
  // any log text is accepted.
  corrupt[corrupt.size() / 2] ^= 0x55;
  corrupt[corrupt.size() / 2 + 1] ^= 0x55;
  // "bomb" is 80 MiB of zeros against the default 64 MiB (67108864 bytes) limit; "too many
  // records" has three records against a limit of 2; "cut short" drops the last six bytes, inside
  // the gzip trailer.
  const std::vector<bad_case> cases = {
      {"bad line", compress_bytes("0123456789 1 a\nnonsense\n0123456789 2 b\n", true), {}, "Syntax error in downloaded data"},
      {"too many records", good, small_records, "more than 2 records in the list"},
      {"bomb", compress_bytes(std::string(80 * 1024 * 1024, '\0'), true), {}, "list inflates beyond 67108864 bytes"},
      {"not compressed", "0123456789 1 a\n", {}, "ZLip inflate failed?"},
      {"corrupt", corrupt, {}, ""},
      {"cut short", good.substr(0, good.size() - 6), {}, "compressed list ends early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_capture log;
    krel_manifest_inflater inflater(c.limits);
    int ok = inflater.feed(reinterpret_cast<const unsigned char*>(c.compressed.data()),
                           static_cast<int>(c.compressed.size()));
    // finish() is reached only when every byte was fed without error.
    if (ok) ok = inflater.finish();
    EXPECT_EQ(ok, 0);
    // Every failure discards the records read before it, unlike load_file, which keeps the lines
    // before a bad one.
    EXPECT_TRUE(inflater.records().empty());
    EXPECT_TRUE(contains(log.text(), c.notice)) << log.text();
  }
}
