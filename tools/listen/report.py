"""How a phone reads the listen code from the screens people use: for each
screen a week of wallpapers drawn by selvary-render (the program's own
engine) without and with the screen's physical size, and the window's large
code as the page draws it, each photographed by the simulated phone
(tests/web/listen/phone-photo.mjs) from several distances. Writes report.md
and report.json into the folder given; asserts nothing.

usage: /usr/bin/python3 tools/listen/report.py OUT_DIR
"""

import concurrent.futures
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("SELVARY_BUILD", os.path.join(ROOT, "build"))
RENDER = os.path.join(BUILD, "selvary-render")
PHONE = os.path.join(ROOT, "tests", "web", "listen", "phone-read-cli.mjs")
WINDOW = os.path.join(ROOT, "tools", "listen", "window-codes.mjs")

# name, diagonal in inches, pixels, the window's scale on it
SCREENS = [
    ("13.3-inch 1920 x 1080", 13.3, 1920, 1080, 1),
    ("15.6-inch 1920 x 1080", 15.6, 1920, 1080, 1),
    ("14-inch 1440 x 900", 14, 1440, 900, 1),
    ("15.6-inch 3840 x 2160", 15.6, 3840, 2160, 2),
    ("24-inch 1920 x 1080", 24, 1920, 1080, 1),
    ("27-inch 2560 x 1440", 27, 2560, 1440, 1),
]
WEEK_START = "2026-12-14"
DAYS = 7
DISTANCES_MM = [100, 140, 180, 250]
# The square the window gives the code at scale 1: its 560 x 395 place less
# the caption's line.
WINDOW_ROOM = 370
# The window's least module: 0.4 mm, as host/app/ui/scan_code.cpp has it.
LEAST_MODULE_MM = 0.4
WORKERS = max(1, min(8, (os.cpu_count() or 2) // 2))


def pitch_of(diagonal, w, h):
    return diagonal * 25.4 / math.hypot(w, h)


def slug(name):
    return name.split(" ")[0] + "-" + name.split(" ", 1)[1].replace(" x ", "x").replace(" ", "")


def render(out, w, h, mm=None):
    os.makedirs(out, exist_ok=True)
    args = ["xvfb-run", "-a", RENDER, "--date", WEEK_START, "--days", str(DAYS), "--size", "%dx%d" % (w, h),
            "-o", out, "--timings"]
    if mm:
        args += ["--mm", "%.1fx%.1f" % mm]
    r = subprocess.run(args, capture_output=True, text=True, timeout=1200)
    if r.returncode != 0:
        sys.exit("selvary-render failed: " + r.stderr.strip())
    return json.loads(r.stdout)


def phone(path, pitch, link):
    with Image.open(path) as im:
        w, h = im.size
        raw = im.convert("RGBA").tobytes()
    with tempfile.NamedTemporaryFile(suffix=".rgba", dir=os.path.dirname(path)) as f:
        f.write(raw)
        f.flush()
        r = subprocess.run(["node", PHONE, f.name, str(w), str(h), "%.5f" % pitch, link] +
                           [str(d) for d in DISTANCES_MM], capture_output=True, text=True, cwd=ROOT, timeout=1800)
    if r.returncode != 0:
        return {"error": r.stderr.strip()[-300:]}
    return json.loads(r.stdout)


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def days_read(results):
    """Per distance, the days on which at least one frame read."""
    return [sum(1 for r in results if r.get("reads", {}).get(str(d), 0) > 0) for d in DISTANCES_MM]


def modules(results):
    return sorted({r.get("module") for r in results if "module" in r})


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(BUILD, "listen"))
    if not os.path.exists(RENDER):
        sys.exit("%s is missing: run make build first" % RENDER)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)

    pictures = []  # (screen, kind, date, file, link)
    links = {}
    before = {}
    for name, diagonal, w, h, scale in SCREENS:
        if (w, h) not in before:
            before[(w, h)] = render(os.path.join(out, "before", "%dx%d" % (w, h)), w, h)
        pitch = pitch_of(diagonal, w, h)
        after = render(os.path.join(out, "after", slug(name)), w, h, (pitch * w, pitch * h))
        for b, a in zip(before[(w, h)], after):
            links[b["date"]] = b["link"]
            pictures.append((name, "before", b["date"], b["file"], b["link"]))
            pictures.append((name, "after", a["date"], a["file"], a["link"]))
            pictures.append((name, "same", a["date"], same_bytes(a["file"], b["file"]), None))

    jobs = []
    for name, diagonal, w, h, scale in SCREENS:
        least = max(1, math.ceil(LEAST_MODULE_MM / pitch_of(diagonal, w, h) - 1e-6))
        for date in sorted(links):
            jobs.append({"name": "%s-%s" % (slug(name), date), "date": date, "least": least,
                         "room": WINDOW_ROOM * scale, "screen": name})
    jobs_file = os.path.join(out, "window-jobs.json")
    with open(jobs_file, "w") as f:
        json.dump(jobs, f)
    r = subprocess.run(["node", WINDOW, jobs_file, os.path.join(out, "window")], capture_output=True, text=True,
                       cwd=ROOT, timeout=1200)
    if r.returncode != 0:
        sys.exit("the window's codes could not be drawn: " + r.stderr.strip())
    for job in jobs:
        pictures.append((job["screen"], "window", job["date"], os.path.join(out, "window", job["name"] + ".png"),
                         links[job["date"]]))

    pitches = {name: pitch_of(d, w, h) for name, d, w, h, _ in SCREENS}
    photographed = [p for p in pictures if p[1] != "same"]
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        results = list(pool.map(lambda p: phone(p[3], pitches[p[0]], p[4]), photographed))

    report = []
    for name, *_ in SCREENS:
        row = {"screen": name, "pitch_mm": round(pitches[name], 4)}
        for kind in ("before", "after", "window"):
            rs = [dict(r, date=p[2]) for p, r in zip(photographed, results) if p[0] == name and p[1] == kind]
            row[kind] = {"modules": modules(rs), "days_read": days_read(rs), "days": rs}
        row["identical_days"] = sum(1 for p in pictures if p[0] == name and p[1] == "same" and p[3])
        report.append(row)
    with open(os.path.join(out, "report.json"), "w") as f:
        json.dump({"week_start": WEEK_START, "days": DAYS, "distances_mm": DISTANCES_MM, "screens": report}, f,
                  indent=1)

    cm = " / ".join("%g" % (d / 10) for d in DISTANCES_MM)
    lines = [
        "# The listen code through a simulated phone",
        "",
        "Days of the week from %s (of %d) on which at least one of the phone's frames read the code, held"
        " %s cm from the screen. Modules in screen pixels." % (WEEK_START, DAYS, cm),
        "",
        "| screen | pixel | wallpaper module | wallpaper, today | wallpaper, with its size | pictures unchanged"
        " | window module | window's code |",
        "|---|---|---|---|---|---|---|---|",
    ]
    fmt = lambda xs: " / ".join(str(x) for x in xs)
    for row in report:
        lines.append("| %s | %.3f mm | %s → %s | %s | %s | %d of %d | %s | %s |" % (
            row["screen"], row["pitch_mm"], fmt(row["before"]["modules"]), fmt(row["after"]["modules"]),
            fmt(row["before"]["days_read"]), fmt(row["after"]["days_read"]), row["identical_days"], DAYS,
            fmt(row["window"]["modules"]), fmt(row["window"]["days_read"])))
    with open(os.path.join(out, "report.md"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
