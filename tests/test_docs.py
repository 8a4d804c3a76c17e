"""The README's table of errors is the program's catalogue of errors: the
same numbers, each with the meaning the standard-error line gives it."""
import os
import re
import sys
import unittest

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def read(relative):
    with open(os.path.join(TOP, relative), encoding="utf-8") as source:
        return source.read()


def catalogue():
    """{number: meaning} as src/failure/ gives them."""
    numbers = dict(re.findall(r"\b(k\w+) = (\d+)",
                              read("src/failure/error_number.h")))
    entries = re.findall(r'\{ErrorNumber::(k\w+),\s*"((?:[^"\\]|\\.)*)"\}',
                         read("src/failure/error_number.cc"))
    return {int(numbers[name]): meaning for name, meaning in entries}


def readme_errors():
    """{number: meaning} of the README's table under "## Errors"."""
    text = read("README.md")
    section = text[text.index("\n## Errors\n"):]
    section = section[:section.index("\n### ")]
    rows = re.findall(r"^\| (\d+) \| ([^|]+?) \|", section, re.M)
    return {int(number): meaning for number, meaning in rows}


class DocsTest(unittest.TestCase):
    def test_the_readme_lists_the_catalogue(self):
        listed = catalogue()
        self.assertGreater(len(listed), 10, "the catalogue was not read")
        self.assertEqual(listed, readme_errors())


if __name__ == "__main__":
    if len(sys.argv) > 1:
        sys.argv.pop(1)  # the program's path, which this test doesn't need
    unittest.main()
