// The declaration line check.
#include <gtest/gtest.h>

#include <string>

#include "core/xml_reader.h"
#include "tests/support/log_capture.h"

TEST(XmlHeader, AcceptsVersionAndEncodingInEitherOrderAndReportsWhatIsMissing) {
  struct header_case {
    const char* line;
    int accepted;
    const char* notice;  // the tail after "check_xml_header_string(), ", or null for none
  };
  // <?xml matches in any case after leading whitespace, spaces around '=' and a missing "?>" are
  // accepted, while attribute names are case-sensitive, so "Version" is unknown, and any attribute
  // other than version and encoding is refused.
  const header_case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 1, nullptr},
      {"<?XML encoding = \"x\"   version= \"2\" ?>", 1, nullptr},
      {"  <?xml\tversion=\"1.0\"\tencoding=\"utf-8\"", 1, nullptr},
      {"<?xml version=\"1.0\"?>", 0, "didn't get encoding."},
      {"<?xml encoding=\"a\"?>", 0, "didn't get version."},
      {"<?xml ?>", 0, "didn't get either version or encoding."},
      {"<?xml", 0, "didn't get either version or encoding."},
      {"<xml version=\"1.0\" encoding=\"a\"?>", 0, "missing opening '<?xml' tag."},
      {"", 0, "missing opening '<?xml' tag."},
      {"<?xml version \"1.0\" encoding=\"a\"?>", 0, "'version' tag found, but no version."},
      {"<?xml version= 1.0\" encoding=\"a\"?>", 0, "'version' tag found, but no opening version quote."},
      {"<?xml version=\"1.0 encoding=a?>", 0, "'version' tag found, but no closing version quote."},
      {"<?xml version=\"1\" encoding\"a\"?>", 0, "'encoding' tag found, but no encoding."},
      {"<?xml version=\"1\" encoding=a?>", 0, "'encoding' tag found, but no opening encoding quote."},
      {"<?xml version=\"1\" encoding=\"a?>", 0, "'encoding' tag found, but no closing encoding quote."},
      {"<?xml Version=\"1\" encoding=\"a\"?>", 0, "unknown tag found."},
      {"<?xml version=\"1\" standalone=\"yes\" encoding=\"a\"?>", 0, "unknown tag found."},
  };
  for (const auto& c : cases) {
    // A fresh capture per case keeps one line's notice from satisfying the next.
    log_capture log;
    EXPECT_EQ(krel_xml_reader::check_xml_header_string(c.line), c.accepted) << c.line;
    std::string notices = log.text();
    // Refusals must log the named warning; accepted lines must log nothing.
    if (c.notice) {
      EXPECT_NE(notices.find(std::string("Warning in krel_xml_reader::check_xml_header_string(), ") + c.notice),
                std::string::npos)
          << c.line << "\n" << notices;
    } else {
      EXPECT_EQ(notices, "") << c.line;
    }
  }
  log_capture log;
  // A null line is refused with 0; its notice is not checked.
  EXPECT_EQ(krel_xml_reader::check_xml_header_string(nullptr), 0);
}
