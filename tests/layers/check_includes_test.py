#!/usr/bin/env python3
"""The include checker on small trees of its own: each case adds one include
to a tree whose layer table reads low/ <- mid/ <- top/ (and side/ beside
mid/), and says what the checker must report."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

TABLE = """# Architecture

## Layers

| folder | holds | may include | must not include |
|---|---|---|---|
| low/ | the bottom | — | Qt, curl, every other folder |
| mid/ | the middle | low/ | top/ |
| side/ | beside the middle | low/ | mid/, top/ |
| top/ | the top | mid/, side/ | — |

## Next
"""

# (file, include line, the offence's text, or None when the include is allowed)
CASES = [
    ("mid/m.cpp", '#include "low/l.h"', None),
    ("top/t.cpp", '#include "low/l.h"', None),  # through mid/
    ("mid/m.cpp", '#include "mid/m.h"', None),
    ("low/l.cpp", '#include "mid/m.h"', "mid/ is not below low/"),
    ("mid/m.h", '#  include "top/t.h"', "top/ is not below mid/"),
    ("mid/m.cpp", '#include "side/s.h"', "side/ is not below mid/"),
    ("low/l.cpp", "#include <QString>", "low/ must not include Qt"),
    ("low/l.cpp", "#include <curl/curl.h>", "low/ must not include curl"),
    ("mid/m.cpp", "#include <QString>", None),
    ("low/l.cpp", '#include "tests/support/s.h"', "tests/support/ is not below low/"),
    ("tests/mid/m_test.cpp", '#include "mid/m.h"', None),
    ("tests/mid/m_test.cpp", '#include "side/s.h"', None),  # a sibling library
    ("tests/mid/m_test.cpp", '#include "top/t.h"', "top/ is not below tests/mid/"),
    ("tests/mid/m_test.cpp", '#include "tests/support/s.h"', None),
    ("tests/mid/m_test.cpp", '#include "tests/side/f.h"', "tests/side/ is not below tests/mid/"),
    ("tests/mid/helper/h.cpp", '#include "top/t.h"', None),  # a program of its own
    ("tests/e2e/e.cpp", '#include "top/t.h"', None),
    ("bench/b.cpp", '#include "top/t.h"', None),
    ("bench/b.cpp", '#include "tests/support/s.h"', "tests/support/ is not below bench/"),
]


def make_tree(root, extra_file, extra_line):
    files = {
        "docs/architecture.md": TABLE,
        "low/CMakeLists.txt": "",
        "low/l.h": "",
        "mid/CMakeLists.txt": "",
        "mid/m.h": '#include "low/l.h"\n',
        "side/CMakeLists.txt": "",
        "side/s.h": "",
        "top/CMakeLists.txt": "",
        "top/t.h": '#include "mid/m.h"\n#include "side/s.h"\n',
        "tests/support/s.h": "",
        "tests/side/f.h": "",
    }
    files[extra_file] = files.get(extra_file, "") + "\n" + extra_line + "\n"
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


class CheckIncludes(unittest.TestCase):
    def offences(self, extra_file, extra_line):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, extra_file, extra_line)
            return check_includes.check(root, os.path.join(root, "docs", "architecture.md"))

    def test_eachIncludeIsJudgedByTheTable(self):
        for extra_file, extra_line, expected in CASES:
            with self.subTest(file=extra_file, include=extra_line):
                found = self.offences(extra_file, extra_line)
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(extra_file + ":", found[0])
                    self.assertIn(expected, found[0])

    def test_aFolderTheTableDoesNotName_andARowWithoutAFolder_areReported(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, "extra/x.cpp", "")
            open(os.path.join(root, "extra", "CMakeLists.txt"), "w").close()
            os.remove(os.path.join(root, "side", "CMakeLists.txt"))
            found = check_includes.check(root, os.path.join(root, "docs", "architecture.md"))
        self.assertIn("extra/: a library folder that the layer table does not name", found)
        self.assertIn("side/: named in the layer table but not a library folder of the tree",
                      found)

    def test_aCircleOrAnUnknownEntryInTheTableIsAnError(self):
        for broken, message in [
            (("| low/ | the bottom | — |", "| low/ | the bottom | top/ |"), "circle"),
            (("| top/ | the top | mid/, side/ |", "| top/ | the top | mid/, gone/ |"),
             "unknown folders"),
        ]:
            with self.subTest(message=message), tempfile.TemporaryDirectory() as root:
                make_tree(root, "low/l.h", "")
                doc = os.path.join(root, "docs", "architecture.md")
                with open(doc, encoding="utf-8") as text:
                    table = text.read().replace(*broken)
                with open(doc, "w", encoding="utf-8") as out:
                    out.write(table)
                with self.assertRaisesRegex(check_includes.TableError, message):
                    check_includes.check(root, doc)


if __name__ == "__main__":
    unittest.main()
