"""The page answering with garbage: the refresh cycle over a real data folder
must keep the last good picture and state whatever the answer."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from serverproc import BUILD, homes  # noqa: E402

# Answers that are no data URL or no Base64.
INVALID = {
    "failed render": "",
    "no comma": "data:image/jpeg;base64",
    "letters outside Base64": "data:image/jpeg;base64,/9j/%%%%",
    "Base64 cut short": "data:,abcde",
    "padding in the middle": "data:image/jpeg;base64,AA==AAAA",
    "control bytes": "data:image/jpeg;base64,/9j/\x01\x02",
    "100 kB of commas": "," * 100000,
}
# Answers that decode, but to no picture.
NOT_A_PICTURE = {
    "nothing after the comma": "data:image/jpeg;base64,",
    "bare comma": "data:,",
    "zero bytes": "data:,AAAA",
    "text": "data:text/plain;base64,aGVsbG8gd29ybGQ=",
    "a PNG signature": "data:image/png;base64,iVBORw0KGgo=",
}


def answer(urls):
    os.makedirs(homes.BASE, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=homes.BASE) as folder:
        out = subprocess.run([os.path.join(BUILD, "robust-cycle"), os.path.join(folder, "data"), *urls],
                             capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise AssertionError(out.stderr)
    return [json.loads(line) for line in out.stdout.splitlines()]


class GarbageAnswers(unittest.TestCase):
    def check(self, cases):
        answers = answer(list(cases.values()))
        self.assertEqual(len(answers), len(cases), answers)
        for name, got in zip(cases, answers):
            with self.subTest(answer=name):
                self.assertEqual(got, {"kept": True, "state": True, "file": True})

    def test_answers_that_are_no_data_url_keep_the_last_picture(self):
        self.check(INVALID)

    def test_answers_that_decode_to_no_picture_keep_the_last_picture(self):
        self.check(NOT_A_PICTURE)


if __name__ == "__main__":
    unittest.main(verbosity=2)
