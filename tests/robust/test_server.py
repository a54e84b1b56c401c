"""The content server under a bounded load and under hostile input, spoken to
over real sockets from other processes. Secret files are planted around the
server; no answer may ever carry them, and the server must keep answering."""
import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import hostile  # noqa: E402
from serverproc import BUILD, WEB, PlantedServer, exchange, get, split, tree_files  # noqa: E402

LOAD_REQUESTS = int(os.environ.get("SELVARY_LOAD_REQUESTS", "20000"))
LOAD_CONNECTIONS = 32
# Bounds of the load run: it stops by itself after its requests or this long.
LOAD_SECONDS = 300

server = None
files = {}
bodies = set()


def setUpModule():
    global server, files, bodies
    files = tree_files()
    bodies = set(files.values())
    server = PlantedServer()


def tearDownModule():
    status = server.close()
    if status != 0:
        raise AssertionError(f"the server did not end cleanly when asked: exit status {status}")


def run_load(requests):
    out = subprocess.run(
        [os.path.join(BUILD, "robust-load"), "--port", str(server.port), "--root", WEB,
         "--requests", str(requests), "--connections", str(LOAD_CONNECTIONS), "--seconds", str(LOAD_SECONDS)],
        capture_output=True, text=True, timeout=LOAD_SECONDS + 60)
    figures = json.loads(out.stdout.strip().splitlines()[-1])
    return out.returncode, figures, out.stderr


class ServerTest(unittest.TestCase):
    def assert_answers_page(self, after=""):
        self.assertTrue(server.alive(), f"the server process ended {after}")
        raw, seconds, _ = get(server.port, "/", timeout=5)
        status, _, body = split(raw)
        self.assertEqual((status, body == files["index.html"]), (200, True), f"the page is not served {after}")

    def test_1_bounded_load_gets_exact_bodies(self):
        code, figures, errors = run_load(LOAD_REQUESTS)
        print(f"\n  load: {json.dumps(figures)}", file=sys.stderr)
        self.assertEqual(figures["errors"], 0, errors)
        self.assertEqual(figures["requests"], LOAD_REQUESTS, "the load did not finish within its time bound")
        self.assertEqual(code, 0, errors)

    def test_2_hostile_input_never_leaks_and_never_stops_the_server(self):
        groups = hostile.all_cases(server.planted)
        biggest = []
        for group, cases in groups.items():
            for label, request in cases:
                with self.subTest(group=group, case=label):
                    raw, seconds, ended = exchange(server.port, request)
                    self.assertNotIn(server.token, raw, "a planted secret was served")
                    self.assertNotIn(b"root:x:0:0", raw, "a system file was served")
                    if raw:
                        self.assertTrue(raw.startswith(b"HTTP/1."), raw[:80])
                    status, head, body = split(raw)
                    self.assertFalse(any(line.lower().startswith("x-injected") for line in head.split("\r\n")),
                                     "request text became a response header")
                    if status == 200 and group in ("traversal", "encodings and control bytes"):
                        self.assertIn(body, bodies, "a 200 answer that is not a file of the tree")
                    biggest.append((len(raw), seconds, ended, label))
                    self.assert_answers_page(after=f"after {label!r}")
        biggest.sort(reverse=True)
        print(f"\n  {sum(len(c) for c in groups.values())} hostile requests; largest answers:", file=sys.stderr)
        for size, seconds, ended, label in biggest[:4]:
            print(f"    {size / 1e6:8.1f} MB in {seconds:5.2f} s ({ended}) for {label}", file=sys.stderr)

    def test_3_still_serves_a_full_load_afterwards(self):
        code, figures, errors = run_load(2000)
        self.assertEqual((code, figures["errors"]), (0, 0), errors)
        self.assert_answers_page()


if __name__ == "__main__":
    unittest.main(verbosity=2)
