// The XML subset: the writer's layout and escapes, the pull reader's results and notices.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "core/log.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"
#include "tests/support/log_capture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Reads a whole document, reading the text of known leaves and descending into everything else,
// and returns what it met as one line per event.
std::string walk(krel_xml_reader& reader) {
  // Only these tags are read as text; any other opening tag stays open, so the loop reads its
  // children next.
  static const std::set<std::string> leaves = {"name", "x", "note"};
  std::string events;
  char tag[1001];
  while (!reader.at_end()) {
    // read_tag returns 0 for a closing tag or the end of input; the depth after it is recorded so
    // both readers must agree on nesting.
    if (!reader.read_tag(tag, sizeof tag)) {
      events += "end depth " + std::to_string(reader.depth()) + "\n";
      continue;
    }
    events += std::string("open ") + tag + "\n";
    if (!leaves.count(tag)) continue;
    char text[1001];
    // A failed read_data leaves the leaf open, and the walk goes on from there.
    if (reader.read_data(text, sizeof text)) events += std::string("text ") + text + "\n";
    else events += "unreadable text\n";
  }
  return events;
}

}  // namespace

TEST(XmlWriter, LaysOutContainersAndLeavesWithEscapes) {
  krel_xml_string_writer writer;
  writer.write_header();
  // true makes a container, whose tags stand on their own lines with contents indented two spaces
  // per level; false makes a leaf whose text and closing tag stay on one line.
  writer.write_tag("system_config_list", true);
  writer.write_tag("uuid", false);
  // '<', '>' and '&' become entities, while double quotes are left as they are.
  writer.write_string("a<b & \"c\">d");
  writer.end_tag("uuid", false);
  writer.write_tag("popup_window_list", true);
  writer.write_leaf("x", 48);
  writer.end_tag("popup_window_list", true);
  writer.end_tag("system_config_list", true);
  EXPECT_EQ(writer.output(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<system_config_list>\n"
            "  <uuid>a&lt;b &amp; \"c\"&gt;d</uuid>\n"
            "  <popup_window_list>\n"
            "    <x>48</x>\n"
            "  </popup_window_list>\n"
            "</system_config_list>\n");
  EXPECT_FALSE(writer.failed());
}

TEST(XmlWriter, IrregularCallsRaiseNoticesAndTheStackDecidesWhatCloses) {
  log_capture log;
  krel_xml_string_writer writer;
  EXPECT_EQ(writer.write_tag(nullptr, true), 0);
  EXPECT_EQ(writer.write_string(nullptr), 0);
  // A null tag or string returns 0 and writes nothing.
  EXPECT_EQ(writer.output(), "");
  writer.end_tag("anything", true);
  // Closing with an empty stack writes a placeholder tag and logs an error.
  EXPECT_EQ(writer.output(), "</_BOGUS_ENDING_TAG_>\n");
  writer.write_tag("outer", false);
  // end_tag closes the tag on top of the stack, "outer", whatever name is passed, and logs a
  // warning.
  writer.end_tag("inner", false);
  EXPECT_EQ(writer.output(), "</_BOGUS_ENDING_TAG_>\n<outer></outer>\n");
  std::string notices = log.text();
  EXPECT_TRUE(contains(notices, "Error in krel_xml_writer::write_tag(), NULL tag."));
  EXPECT_TRUE(contains(notices, "Error in krel_xml_writer::write_string(), NULL data."));
  EXPECT_TRUE(contains(notices, "Error in krel_xml_writer::end_tag(), tag stack empty."));
  EXPECT_TRUE(contains(notices, "Warning in krel_xml_writer::end_tag(), tried to close wrong tag."));
}

TEST(XmlWriter, AFailedStreamIsReported) {
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // /dev/full takes the open but fails every write; with buffering off, the header write fails at
  // once and failed() must report it.
  std::setvbuf(full, nullptr, _IONBF, 0);
  krel_xml_file_writer writer(full);
  writer.write_header();
  EXPECT_TRUE(writer.failed());
  std::fclose(full);
}

TEST(XmlReader, EscapedTextRoundTrips) {
  krel_xml_string_writer writer;
  writer.write_tag("list", true);
  writer.write_leaf("name", "<&> fish & chips >");
  writer.write_leaf("x", -17);
  writer.end_tag("list", true);
  // Reads back the writer's output, where entities become the original characters again.
  krel_xml_memory_reader reader(writer.output().data(), writer.output().size());
  char tag[100], text[100];
  int value = 0;
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
  EXPECT_STREQ(tag, "list");
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
  // read_data also consumes the leaf's closing tag, so the next read_tag meets the following
  // element.
  ASSERT_EQ(reader.read_data(text, sizeof text), 1);
  EXPECT_STREQ(text, "<&> fish & chips >");
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
  ASSERT_EQ(reader.read_data(&value), 1);
  EXPECT_EQ(value, -17);
  // The closing </list> returns 0 and brings depth to 0; another call at the end of input also
  // returns 0.
  EXPECT_EQ(reader.read_tag(tag, sizeof tag), 0);  // </list>
  EXPECT_EQ(reader.depth(), 0);
  EXPECT_EQ(reader.read_tag(tag, sizeof tag), 0);  // end of input
  EXPECT_TRUE(reader.at_end());
}

TEST(XmlReader, TextOutsidePrintableAsciiCannotBeRead) {
  // A tab, a byte above 127 and a newline each make the text unreadable.
  for (const char* doc : {"<name>a\tb</name>", "<name>caf\xe9</name>", "<name>two\nlines</name>"}) {
    krel_xml_memory_reader reader(doc, std::strlen(doc));
    char tag[100], text[100];
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    EXPECT_EQ(reader.read_data(text, sizeof text), 0) << doc;
    EXPECT_EQ(reader.depth(), 1) << "the closing tag is left unread";
  }
}

TEST(XmlReader, UnknownEntityStaysLiterallyWithANotice) {
  log_capture log;
  // &quot; is not converted, and "&amp" without ';' is also left as written, with a notice.
  const char doc[] = "<name>say &quot;hi&quot; &amp co</name>";
  krel_xml_memory_reader reader(doc, sizeof doc - 1);
  char tag[100], text[100];
  reader.read_tag(tag, sizeof tag);
  ASSERT_EQ(reader.read_data(text, sizeof text), 1);
  EXPECT_STREQ(text, "say &quot;hi&quot; &amp co");
  EXPECT_TRUE(contains(log.text(), "Warning in krel_xml_reader::compact_string(), unknown '&' conversion found?"));
}

TEST(XmlReader, NonNumberStillConsumesTheClosingTag) {
  log_capture log;
  const char doc[] = "<a><x>12abc</x><x>ten</x><x>+7</x></a>";
  krel_xml_memory_reader reader(doc, sizeof doc - 1);
  char tag[100];
  int value = 99;
  reader.read_tag(tag, sizeof tag);
  reader.read_tag(tag, sizeof tag);
  EXPECT_EQ(reader.read_data(&value), 1);  // a number is a sign or digit first, as strtol reads it
  EXPECT_EQ(value, 12);
  reader.read_tag(tag, sizeof tag);
  // "ten" is refused and value keeps 12, while depth 1 shows the closing </x> was still read.
  EXPECT_EQ(reader.read_data(&value), 0);
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(contains(log.text(), "Warning in krel_xml_reader::read_data(int) - got non-number'ten'."));
  EXPECT_EQ(reader.depth(), 1);
  reader.read_tag(tag, sizeof tag);
  EXPECT_EQ(reader.read_data(&value), 1);
  EXPECT_EQ(value, 7);
}

TEST(XmlReader, SkipDataPassesOverNestedUnknownElements) {
  // The unknown element holds another unknown, a comment and a deeper element, all of which
  // skip_data must pass over.
  const char doc[] =
      "<list>\n  <unknown>\n    <unknown>x</unknown>\n    <!-- note -->\n    <deep><x>1</x></deep>\n  </unknown>\n"
      "  <name>after</name>\n</list>\n";
  krel_xml_memory_reader reader(doc, sizeof doc - 1);
  char tag[100], text[100];
  reader.read_tag(tag, sizeof tag);
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
  EXPECT_STREQ(tag, "unknown");
  // After skip_data depth is back to 1, inside list, and the next tag read is the sibling name.
  EXPECT_EQ(reader.skip_data(), 1);
  EXPECT_EQ(reader.depth(), 1);
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
  EXPECT_STREQ(tag, "name");
  ASSERT_EQ(reader.read_data(text, sizeof text), 1);
  EXPECT_STREQ(text, "after");
}

TEST(XmlReader, SkipWithoutAnOpenElementAndTruncatedInputAreReported) {
  log_capture log;
  krel_xml_memory_reader empty("", 0);
  // skip_data needs an opening tag read first; on a fresh reader it logs an error and returns 0.
  EXPECT_EQ(empty.skip_data(), 0);
  EXPECT_TRUE(contains(log.text(), "Error in krel_xml_reader::skip_data() - you must read at least the opening tag"));
  const char doc[] = "<a><b>text";
  krel_xml_memory_reader reader(doc, sizeof doc - 1);
  char tag[100];
  reader.read_tag(tag, sizeof tag);
  // The input ends inside <b>, so the skip runs out of data and returns 0.
  EXPECT_EQ(reader.skip_data(), 0);
  EXPECT_TRUE(contains(log.text(), "Warning in krel_xml_reader::skip_data() - unable to read chunk?"));
  // "<name>abc" ends before any closing tag, so the text block never finds its '>'.
  krel_xml_memory_reader cut("<name>abc", 9);
  char text[100];
  cut.read_tag(tag, sizeof tag);
  EXPECT_EQ(cut.read_data(text, sizeof text), 0);
  EXPECT_TRUE(contains(log.text(), "got EOF before trailing bracket."));
}

TEST(XmlReader, StaysUsableAfterAClosingTagWithNothingOpen) {
  log_capture log;
  const char doc[] = "</stray><name>ok</name>";
  krel_xml_memory_reader reader(doc, sizeof doc - 1);
  char tag[100], text[100];
  // A closing tag with nothing open returns 0 and leaves depth at 0 rather than below it, and the
  // next element still reads normally.
  EXPECT_EQ(reader.read_tag(tag, sizeof tag), 0);
  EXPECT_EQ(reader.depth(), 0);
  EXPECT_TRUE(contains(log.text(), "closing tag 'stray' with no open tag"));
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
  ASSERT_EQ(reader.read_data(text, sizeof text), 1);
  EXPECT_STREQ(text, "ok");
  EXPECT_EQ(reader.depth(), 0);
}

TEST(XmlReader, MismatchedClosingTagsArePoppedAnyway) {
  log_capture log;
  const char doc[] = "<a><b>t</c></a>";
  krel_xml_memory_reader reader(doc, sizeof doc - 1);
  char tag[100], text[100];
  reader.read_tag(tag, sizeof tag);
  reader.read_tag(tag, sizeof tag);
  // The mismatched </c> is still consumed and pops 'b', so depth drops to 1 and </a> then closes
  // 'a'.
  ASSERT_EQ(reader.read_data(text, sizeof text), 1);
  EXPECT_EQ(reader.depth(), 1);
  EXPECT_TRUE(contains(log.text(), "popped tag 'c' did not match expected tag 'b'."));
  EXPECT_EQ(reader.read_tag(tag, sizeof tag), 0);
  EXPECT_EQ(reader.depth(), 0);
}

TEST(XmlReader, BracketIrregularitiesAreNoticedAndTheBlockStillUsed) {
  log_capture log;
  const char doc[] = "<name>a>b</name><na<me>";
  krel_xml_memory_reader reader(doc, sizeof doc - 1);
  char tag[100], text[100];
  reader.read_tag(tag, sizeof tag);
  // Only "a" comes back from "a>b", with a notice about the extra '>'.
  ASSERT_EQ(reader.read_data(text, sizeof text), 1);
  EXPECT_STREQ(text, "a");
  EXPECT_TRUE(contains(log.text(), "Warning in krel_xml_reader::read_block(), got second closing bracket?"));
  // "<na<me>" has a second '<' before its '>', which is noticed.
  reader.read_tag(tag, sizeof tag);
  EXPECT_TRUE(contains(log.text(), "Warning in krel_xml_reader::read_block(), got second open bracket?"));
}

TEST(XmlReader, AnUnreadableValueDoesNotEndTheReadingOfItsSiblings) {
  log_capture log;
  const char doc[] = "<list><name>bad\tvalue</name><x>5</x></list><x>6</x>";
  krel_xml_memory_reader reader(doc, sizeof doc - 1);
  char tag[100], text[100];
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
  std::string seen;
  while (reader.read_tag(tag, sizeof tag)) {
    seen += tag;
    seen += reader.read_data(text, sizeof text) ? std::string("=") + text + ";" : "=?;";
  }
  // The loop still ends at the list's closing tag, which pops the unread leaf instead.
  EXPECT_EQ(seen, "name=?;x=5;");
  EXPECT_TRUE(contains(log.text(), "popped tag 'list' did not match expected tag 'name'."));
  // After the loop, reading goes on with the element that follows the list.
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
  EXPECT_STREQ(tag, "x");
}

TEST(XmlReader, NullDestinationsAreRefused) {
  log_capture log;
  krel_xml_memory_reader reader("<a>1</a>", 8);
  char tag[4];
  // A null dest, a zero-size dest and null destinations for both read_data forms are each refused
  // with an error.
  EXPECT_EQ(reader.read_tag(nullptr, 10), 0);
  EXPECT_EQ(reader.read_tag(tag, 0), 0);
  EXPECT_EQ(reader.read_data(static_cast<int*>(nullptr)), 0);
  EXPECT_EQ(reader.read_data(static_cast<char*>(nullptr), 10), 0);
  std::string notices = log.text();
  EXPECT_TRUE(contains(notices, "Error in krel_xml_reader::read_tag(), NULL dest?"));
  EXPECT_TRUE(contains(notices, "Error in krel_xml_reader::read_tag(), dest is too small?"));
  EXPECT_TRUE(contains(notices, "Error in krel_xml_reader::read_data(int), NULL dest?"));
  EXPECT_TRUE(contains(notices, "Error in krel_xml_reader::read_data(char[]), NULL dest?"));
  ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1) << "nothing was consumed";
  EXPECT_STREQ(tag, "a");
}

TEST(XmlReader, ReadsTheSameWhenTheStreamArrivesOneByteAtATime) {
  // The document mixes an entity, an unlisted element with a child, a byte above 127 in a leaf,
  // and a stray closing tag followed by another element.
  const std::string doc =
      "<list>\n  <name>first &amp; second</name>\n  <skip><deep>1</deep></skip>\n  <note>caf\xe9</note>\n"
      "  <x>42</x>\n</list>\n</stray>\n<name>tail</name>\n";
  krel_xml_memory_reader whole(doc.data(), doc.size());
  std::string expected = walk(whole);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The feeder writes one byte per call and yields between them, so the reader gets the data in
  // many small pieces.
  std::thread feeder([&] {
    for (char c : doc) {
      ASSERT_EQ(write(fds[1], &c, 1), 1);
      std::this_thread::yield();
    }
    close(fds[1]);
  });
  FILE* stream = fdopen(fds[0], "rb");
  ASSERT_NE(stream, nullptr);
  // With buffering off, stdio does not join the pieces before the reader sees them.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  krel_xml_file_reader piecemeal(stream);
  std::string got = walk(piecemeal);
  // The feeder closes the write end when done, which gives the reader its end of input; join waits
  // for the feeder before the stream is closed.
  feeder.join();
  std::fclose(stream);
  EXPECT_EQ(got, expected);
  // These checks make sure the expected walk itself met an entity, an unreadable leaf and the
  // element after the stray closing tag.
  EXPECT_TRUE(contains(expected, "text first & second\n"));
  EXPECT_TRUE(contains(expected, "unreadable text\n"));
  EXPECT_TRUE(contains(expected, "text tail\n"));
}
