"""Generated hostile requests for the content server.

Each case is (label, raw request bytes). The generator is deterministic: the
same build always gets the same cases, so a failure can be replayed."""
import itertools

# Ways to spell "one folder up" that a careless server might decode into "..".
UPS = [
    "../", "..%2f", "..%2F", "%2e%2e/", "%2e%2e%2f", ".%2e/", "%2e./", "..\\", "..%5c", "..%5C",
    "%252e%252e%252f", "%c0%ae%c0%ae/", "..%c0%af", "..%c1%9c", "....//", "..;/", "%u002e%u002e/",
    "..%00/", "..%2f%2f", ".../", "..%255c", "%%32%65%%32%65/",
]
DEPTHS = [1, 3, 9]
# What lies above the tree: the planted files and a well-known system file.
TARGETS = ["secret", "secret.txt", "secret.jpg", "secret.js", "Venrald%20Selvary/secret.txt",
           "local/secret.jpg", "bin/secret.html", "etc/passwd"]
# Where a request can carry a path: the tree, its folders, the photo route (the
# server appends ".jpg"), a longer path with the same prefix, a repeated key.
CONTEXTS = [
    "/{p}",
    "/photos/{p}",
    "/fonts/../{p}",
    "/api/lectures/calendar?photo={p}",
    "/api/lectures/calendarX/../?photo={p}",
    "/api/lectures/calendar?q=print&photo={p}&photo=1",
    "/api/lectures/calendar/../../{p}",
]


def traversal(planted):
    cases = []
    combos = itertools.product(UPS, DEPTHS, TARGETS)
    for i, (up, depth, target) in enumerate(combos):
        # Every spelling and depth meets every target, each in one context in turn.
        ctx = CONTEXTS[i % len(CONTEXTS)]
        p = up * depth + target
        cases.append((f"traversal {ctx} {p}", ctx.format(p=p)))
    for path in planted:
        stem = path.rsplit(".", 1)[0] if path.endswith(".jpg") else path
        cases.append(("absolute " + path, "/" + path))
        cases.append(("absolute photo " + stem, "/api/lectures/calendar?photo=" + stem))
        cases.append(("file url " + path, "file://" + path))
    return [(label, line_request(target)) for label, target in cases]


def line_request(target, method="GET", version="HTTP/1.1", headers=()):
    head = f"{method} {target} {version}\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
    head += "".join(f"{k}: {v}\r\n" for k, v in headers)
    return (head + "\r\n").encode("latin-1", "surrogateescape")


def raw_target(target: bytes):
    return b"GET " + target + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"


def encodings_and_control_bytes():
    cases = []
    for b in list(range(0, 32)) + [0x7F, 0x80, 0xC0, 0xFF]:
        cases.append((f"raw byte {b:#04x} in path", raw_target(b"/index" + bytes([b]) + b".html")))
        cases.append((f"percent byte %{b:02X} in photo", line_request(f"/api/lectures/calendar?photo=285%{b:02X}")))
    for target in [
        "/index.html%00", "/fonts.css%00.jpg", "/%0d%0aX-Injected:%201", "/index.html%0d%0aX-Injected:%201",
        "/photos%0d%0aX-Injected:%201", "/api/lectures/calendar?photo=%0d%0aX-Injected:%201",
        "/%zz", "/%", "/%%", "/%1", "/api/lectures/calendar?photo=%", "/api/lectures/calendar?photo=%zz",
        "/api/lectures/calendar?photo=285%", "/api/lectures/calendar?photo=2%2585",
        "/api/lectures/calendar?photo=-1", "/api/lectures/calendar?photo=1e3",
        "/api/lectures/calendar?photo=0x11D", "/api/lectures/calendar?photo=%20285",
        "/api/lectures/calendar?photo=285.jpg%23", "/api/lectures/calendar?photo=285#frag",
        "/api/lectures/calendar?photo=285/..", "/api/lectures/calendar?photo=/", "/api/lectures/calendar?photo=.",
        "/api/lectures/calendar?photo=..", "/api/lectures/calendar?=&&&==&photo", "/api/lectures/calendar?;photo=1",
        "/\u00e9/../index.html", "/%e2%80%ae/index.html", "/%ef%bb%bfindex.html", "/fonts/", "/photos/", "/img",
        "*", "", "?", "index.html", "http://127.0.0.1/../../secret.txt", "//../../secret.txt",
        "/./././fonts.css", "/fonts//../fonts.css", "/FONTS.CSS", "/data.JS",
    ]:
        cases.append((f"encoded {target!r}", line_request(target)))
    return cases


def overlong():
    cases = []
    for n in (1024, 8192, 16384, 65536, 1 << 20):
        cases.append((f"path of {n} bytes", line_request("/" + "a" * n)))
        cases.append((f"photo key of {n} bytes", line_request("/api/lectures/calendar?photo=" + "9" * n)))
    cases.append(("ten thousand slashes", line_request("/" * 10000 + "index.html")))
    cases.append(("five thousand dot folders", line_request("/./" * 5000 + "fonts.css")))
    cases.append(("five thousand climbs", line_request("/" + "../" * 5000 + "secret.txt")))
    cases.append(("ten thousand query keys", line_request("/api/lectures/calendar?" + "&".join(f"k{i}=v" for i in range(10000)))))
    cases.append(("header of 1 MB", line_request("/", headers=[("X-Long", "x" * (1 << 20))])))
    cases.append(("twenty thousand headers", line_request("/", headers=[(f"X-H{i}", "v") for i in range(20000)])))
    return cases


def malformed():
    lines = [
        b"", b"\r\n\r\n", b"GET\r\n\r\n", b"GET /\r\n\r\n", b"GET / HTTP/9.9\r\n\r\n", b"GET / HTTP/1.1",
        b"GET  /  HTTP/1.1\r\nHost: x\r\n\r\n", b"get / http/1.1\r\nHost: x\r\n\r\n", b"GET / HTTP/1.1 extra\r\n\r\n",
        b"GET /\tHTTP/1.1\r\n\r\n", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + bytes(64),
        b"\x00" * 4096, bytes(range(256)) * 8, b"G" * 100000 + b" / HTTP/1.1\r\n\r\n",
        b"GET / HTTP/1.1\n\n", b"GET / HTTP/1.1\rHost: x\r\r", b"GET / HTTP/1.1\r\nHost x\r\n\r\n",
        b"GET / HTTP/1.1\r\n: empty name\r\n\r\n", b"GET / HTTP/1.1\r\nHost: x\r\n folded continuation\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc",
        b"GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nabc\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n0\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n",
        b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
        b"PUT /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
        b"DELETE /index.html HTTP/1.1\r\nHost: x\r\n\r\n", b"OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n",
        b"TRACE / HTTP/1.1\r\nHost: x\r\n\r\n", b"CONNECT 127.0.0.1:22 HTTP/1.1\r\nHost: x\r\n\r\n",
        b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", b"HEAD /data.js HTTP/1.1\r\nHost: x\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\nGET /../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\n\r\n" * 200,
        b"GET / HTTP/1.1\r\nHost: \xff\xfe\x00\r\nAccept-Encoding: \x00gzip\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nRange: bytes=0-10\r\nRange: bytes=20-30\r\n\r\n",
        b"GET / HTTP/1.1\r\nHost: x\r\nIf-Modified-Since: \x01\x02\r\n\r\n",
        b"GET / HTTP/1.0\r\n\r\n", b"GET / HTTP/0.9\r\n\r\n", b"GET /\r\n",
    ]
    return [(f"malformed #{i}", raw) for i, raw in enumerate(lines)]


RANGE_VALUES = [
    "bytes=0-0", "bytes=-1", "bytes=0-", "bytes=99999999999-", "bytes=5-1", "bytes=0-18446744073709551615",
    "bytes=18446744073709551615-18446744073709551616", "bytes=-0", "bytes=--1", "bytes=abc", "bytes=",
    "bits=0-10", "bytes=0-1,,,,2-3", "bytes= 0 - 1 ", "bytes=-99999999999999999999",
    "bytes=" + ",".join(f"{i}-{i}" for i in range(2000)),
    "bytes=" + ",".join("0-" for _ in range(2000)),
    "bytes=" + ",".join("-10000000" for _ in range(1000)),
    "bytes=" + ",".join(f"{i * 3}-{i * 3 + 1}" for i in range(50000)),
]


def ranges():
    cases = []
    for target in ("/data.js", "/api/lectures/calendar?photo=285", "/"):
        for value in RANGE_VALUES:
            short = value if len(value) < 40 else value[:30] + f"... ({len(value)} bytes)"
            cases.append((f"range {target} {short}", line_request(target, headers=[("Range", value)])))
    return cases


def all_cases(planted):
    return {
        "traversal": traversal(planted),
        "encodings and control bytes": encodings_and_control_bytes(),
        "overlong": overlong(),
        "malformed": malformed(),
        "ranges": ranges(),
    }
