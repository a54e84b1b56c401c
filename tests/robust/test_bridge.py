"""Hostile calls to the bridge between page and host, through the program's
own page host in a real WebKitGTK view: wrong argument counts and types, raw
messages, very long texts, and pages of another origin that try to reach
svDone."""
import http.server
import json
import os
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop import DesktopSession  # noqa: E402
from missing import missing  # noqa: E402
from serverproc import BUILD  # noqa: E402

MISMATCH = "function arguments mismatch"
# A page of another origin: if it ever runs, it tries the bridge both ways and
# reports what it got.
EVIL_PAGE = b"""<!doctype html><meta charset="utf-8"><script>
(async function () {
  var r = {ran: location.search};
  try { await window.svDone('evil', 'data:,AA', 'x'); r.global = 'resolved'; } catch (e) { r.global = String(e); }
  try { await window.webkit.messageHandlers.svDone.postMessage(['evil', 'data:,AA', 'x']); r.handler = 'resolved'; }
  catch (e) { r.handler = String(e); }
  new Image().src = '/report?' + encodeURIComponent(JSON.stringify(r));
})();
</script>"""


class EvilSite(http.server.BaseHTTPRequestHandler):
    requests = []

    def do_GET(self):
        EvilSite.requests.append(self.path)
        body = EVIL_PAGE if self.path.startswith("/evil.html") else b""
        self.send_response(200 if body else 204)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class BridgeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        probe = os.path.join(BUILD, "robust-bridge")
        if not os.path.exists(probe):
            missing("build/robust-bridge is not built (no desktop layer in this build)")
        site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), EvilSite)
        threading.Thread(target=site.serve_forever, daemon=True).start()
        cls.evil = f"http://127.0.0.1:{site.server_address[1]}"
        try:
            with DesktopSession(1024, 768) as s:
                out = subprocess.run([probe, "attack", cls.evil], env=s.env, capture_output=True, text=True,
                                     timeout=600)
        finally:
            site.shutdown()
            site.server_close()
        if out.returncode != 0:
            raise AssertionError(f"robust-bridge failed ({out.returncode}): {out.stderr[-2000:]}")
        # Probe answers come back as the page's JSON text.
        cls.r = {k: json.loads(v) if isinstance(v, str) and v[:1] in "[{" else v
                 for k, v in json.loads(out.stdout).items()}
        cls.calls = cls.r["svDone calls"]
        print(f"\n  requests that reached the other origin: {EvilSite.requests}", file=sys.stderr)

    def test_wrong_counts_types_and_raw_messages_are_rejected_before_the_host(self):
        # probe: how many calls it makes
        for probe, calls in (("argument counts", 6), ("argument types", 7), ("raw messages", 9)):
            self.assertEqual(len(self.r[probe]), calls, (probe, self.r[probe]))
            for i, answer in enumerate(self.r[probe]):
                with self.subTest(probe=probe, call=i):
                    self.assertEqual(answer, {"rejected": MISMATCH})

    # A value that cannot cross the message channel (a symbol, a function, a
    # node, an object holding a function) must reject, not leave svDone's
    # promise pending: the refresh cycle would wait for it until a restart.
    def test_values_the_page_cannot_send_are_rejected(self):
        self.assertIsInstance(self.r["unencodable arguments"], list, self.r["unencodable arguments"])
        self.assertEqual(len(self.r["unencodable arguments"]), 4, self.r["unencodable arguments"])
        for i, answer in enumerate(self.r["unencodable arguments"]):
            self.assertIn("rejected", answer, i)

    def test_long_texts_arrive_whole(self):
        self.assertEqual(self.r["very long texts"], [{"resolved": None}])
        long = [c for c in self.calls if c["key"].startswith("LLLL")]
        self.assertEqual(long, [{"key": "L" * 40, "key_length": 1 << 20,
                                 "url_length": len("data:text/plain;base64,") + (64 << 20),
                                 "link_length": 1 << 20}])

    # Texts holding U+0000 or any other code unit arrive whole.
    def test_texts_with_every_code_unit_arrive_whole(self):
        self.assertEqual(self.r["texts with every code unit"], [{"resolved": None}])
        every = [c for c in self.calls if c["key"].startswith("U")]
        self.assertEqual(len(every), 1)
        # 0x10000 code units as UTF-8 (lone surrogates become U+FFFD, three bytes).
        self.assertGreaterEqual(every[0]["link_length"], 0x10000)

    def test_only_the_long_and_full_range_calls_reach_the_host(self):
        self.assertEqual(sorted(c["key"][:1] for c in self.calls), ["L", "U"], self.calls)

    def test_pages_of_another_origin_never_reach_svDone(self):
        self.assertFalse([c for c in self.calls if c["key"].startswith("evil")], self.calls)
        self.assertFalse(self.r["uri at the end"].startswith(self.evil), self.r["uri at the end"])
        self.assertFalse(self.r["uri after navigating elsewhere"].startswith(self.evil))
        reports = [p for p in EvilSite.requests if p.startswith("/report?")]
        for report in reports:  # if an evil page ran at all, the bridge refused it
            self.assertNotIn("resolved", report)


if __name__ == "__main__":
    unittest.main(verbosity=2)
