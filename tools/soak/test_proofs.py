"""The soak's file proofs catch what they are there to catch: a bare line
end, a missing CR LF, bytes that are not Big5, a log line of the wrong form."""

import os
import sys
import tempfile
import unittest
from types import SimpleNamespace

# The driver runs from the source tree and leaves nothing in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import proofs  # noqa: E402

# 陳大文 and 進 in Big5, written out here (python3's cp950 codec agrees).
CHEN = b"\xb3\xaf\xa4j\xa4\xe5"
JIN = b"\xb6i"


class Big5Lines(unittest.TestCase):
    def lines_of(self, data):
        with tempfile.NamedTemporaryFile(delete=False) as f:
            f.write(data)
        try:
            return proofs.big5_lines(f.name)
        finally:
            os.unlink(f.name)

    def test_cases(self):
        cases = [
            (b'"a"\r\n"' + CHEN + b'"\r\n', ['"a"', '"陳大文"'], None),
            (b"", [], None),
            (b'"a"\n', None, "without CR LF"),
            (b'"a"\n"b"\r\n', None, "bare CR or LF"),
            (b'"a"\r\n"b"', None, "without CR LF"),
            (b'"a"\r\r\n', None, "bare CR or LF"),
            (b'"\xff\xff"\r\n', None, "not Big5"),
        ]
        for data, lines, error in cases:
            got, why = self.lines_of(data)
            self.assertEqual(got, lines, data)
            if error:
                self.assertIn(error, why, data)
            else:
                self.assertIsNone(why, data)


class Logs(unittest.TestCase):
    def test_each_log_line_is_read_or_reported(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "2026-12-14.txt"), "wb") as f:
                f.write(b'"17:01:02","0000101000","' + CHEN + b'","' + JIN + b'"\r\n'
                        b'"17:01:03","0000000000","x"\r\n')
            with open(os.path.join(folder, "2026-12.txt"), "wb") as f:
                f.write(b'"12 14","17:01:02","0000101000","' + CHEN + b'","' + JIN + b'"\r\n')
            daily, monthly, errors = proofs.read_logs(SimpleNamespace(folder=folder))
        self.assertEqual(daily, [("0000101000", "陳大文", "進")])
        self.assertEqual(monthly, [("0000101000", "陳大文", "進")])
        self.assertEqual(len(errors), 1)
        self.assertIn("bad line", errors[0])


if __name__ == "__main__":
    unittest.main()
