"""Cases of the include-order checker on small trees made for each test."""

import os
import tempfile
import unittest

from check_layering import check

LIBRARIES = """set(BRINDLEMARK_LIBRARY_DIRS
  core   # comments and blank lines are not folders

  client/base
  client
  client/late
)
"""


class layering_cases(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name
        self.write("CMakeLists.txt", LIBRARIES)
        for folder in ("core", "client/base", "client/late", "tests", "server", "tools"):
            os.makedirs(os.path.join(self.root, folder), exist_ok=True)
        self.write("core/clock.h", "#pragma once\n")
        self.write("client/base/window.h", '#include "core/clock.h"\n')
        self.write("client/late/part.h", '#include "client/base/window.h"\n#include "client/part_base.h"\n')
        self.write("client/part_base.h", '#include "client/base/window.h"\n')

    def tearDown(self):
        self._dir.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def test_a_tree_in_order_passes(self):
        self.write("client/sub/model.cpp", '#include <vector>\n#include "client/part_base.h"\n')
        self.assertEqual(check(self.root), [])

    def test_upward_includes_name_file_line_and_include(self):
        cases = [
            # (file, text, the include that must be named)
            ("core/log.cpp", '#include "core/clock.h"\n#include "client/base/window.h"\n',
             'core/log.cpp:2: #include "client/base/window.h"'),
            # A subfolder that is not listed belongs to its parent, "client", listed after base.
            ("client/base/deep/x.h", '#include "client/part_base.h"\n',
             'client/base/deep/x.h:1: #include "client/part_base.h"'),
            # "client" owns client/sub but not the listed client/late.
            ("client/sub/y.cpp", '  #  include "client/late/part.h"\n',
             'client/sub/y.cpp:1: #include "client/late/part.h"'),
            # The angle form of one of our headers is still one of ours.
            ("core/angle.cpp", '#include <vector>\n#include <wx/frame.h>\n#include <client/base/window.h>\n',
             'core/angle.cpp:3: #include <client/base/window.h>'),
            # Found beside the includer, as the compiler finds it.
            ("client/base/z.cpp", '#include "../late/part.h"\n',
             'client/base/z.cpp:1: #include "../late/part.h"'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                self.write(path, text)
                problems = check(self.root)
                os.remove(os.path.join(self.root, path))
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(expected), problems[0])

    def test_tests_server_and_tools_are_off_limits(self):
        for folder in ("tests", "server", "tools"):
            with self.subTest(folder=folder):
                self.write(f"{folder}/helper.h", "#pragma once\n")
                self.write("client/late/w.cpp", f'#include "{folder}/helper.h"\n')
                problems = check(self.root)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(f"includes from {folder}/", problems[0])

    def test_a_listed_folder_that_does_not_exist_is_reported(self):
        self.write("CMakeLists.txt", LIBRARIES.replace("client/late\n", "client/late\n  resources\n"))
        problems = check(self.root)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("'resources'", problems[0])

    def test_text_that_mentions_a_header_is_no_include(self):
        self.write("core/doc.h", '// #include "client/late/part.h"\nconst char* p = "#include \\"client/late/part.h\\"";\n')
        self.assertEqual(check(self.root), [])


if __name__ == "__main__":
    unittest.main()
