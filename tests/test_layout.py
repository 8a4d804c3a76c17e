"""The source tree keeps its layering: each folder of src/ includes only the
folders below it, so the failure vocabulary stays a leaf and no include runs
back up; and only the host_ files reach the operating system."""
import os
import re
import sys
import unittest

SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")

# From the bottom up, as doc/layout.md draws them.
ORDER = ["failure", "platform", "text", "console", "callerlog", "run",
         "check"]
RANK = {folder: rank for rank, folder in enumerate(ORDER)}
RANK["main.cc"] = len(ORDER)

INCLUDE = re.compile(r'^#include "([^"/]+)/[^"]+"', re.M)
PLATFORM_ROOM = re.compile(r'^#include "platform/(host|trust|fakes)/', re.M)
HOST_ONLY = re.compile(r"^#include <(unistd|sys/stat|termios)\.h>", re.M)


def sources():
    for root, _, names in os.walk(SRC):
        for name in names:
            if name.endswith((".h", ".cc")):
                path = os.path.join(root, name)
                yield os.path.relpath(path, SRC), path


class LayoutTest(unittest.TestCase):
    def test_every_include_points_down(self):
        upward = []
        for relative, path in sources():
            folder = relative.split(os.sep)[0]
            self.assertIn(folder, RANK, f"{relative}: a folder of its own?")
            with open(path, encoding="utf-8") as source:
                for included in INCLUDE.findall(source.read()):
                    if included not in RANK:
                        continue  # generated headers
                    if RANK[included] > RANK[folder]:
                        upward.append(f"{relative} includes {included}/")
        self.assertEqual([], upward)

    def test_platform_rooms_keep_their_places(self):
        """The interfaces in platform/ itself name no implementation, and
        only tests reach the fakes: the program never links them."""
        found = []
        for relative, path in sources():
            parts = relative.split(os.sep)
            with open(path, encoding="utf-8") as source:
                rooms = PLATFORM_ROOM.findall(source.read())
            is_interface = parts[0] == "platform" and len(parts) == 2
            is_test_code = (relative.endswith("_test.cc") or
                            "fakes" in parts or
                            relative.endswith("_for_tests.h"))
            for room in rooms:
                if is_interface or (room == "fakes" and not is_test_code):
                    found.append(f"{relative} includes platform/{room}/")
        self.assertEqual([], found)

    def test_only_host_files_include_the_system_headers(self):
        found = []
        for relative, path in sources():
            if os.path.basename(relative).startswith("host_"):
                continue
            with open(path, encoding="utf-8") as source:
                if HOST_ONLY.search(source.read()):
                    found.append(relative)
        self.assertEqual([], found)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        sys.argv.pop(1)  # the program's path, which this test doesn't need
    unittest.main()
