#!/usr/bin/python3
"""Benchmarks of the real program on this machine: start to wallpaper, render
in WebKitGTK step by step, idle cost, memory over simulated weeks, page load.

Prints figures and writes them as JSON; asserts nothing about speed.

usage: host_bench.py OUT.json
Environment (defaults are the full measurement):
  SELVARY_BENCH_IDLE_SECONDS  idle period (600)
  SELVARY_BENCH_RUNS          starts per screen size (3)
  SELVARY_BENCH_DATES         dates per size rendered in WebKitGTK (3)
  SELVARY_BENCH_DAYS          simulated days for memory (60)
  SELVARY_BENCH_LOADS         page loads timed (5)
  SELVARY_BENCH_ONLY          a comma list of parts to measure again (page_load,
                              start_to_wallpaper, webkit, memory, idle); their figures
                              replace those in an existing OUT.json
"""
import datetime
import json
import os
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "robust"))
from desktop import DesktopSession, FakeDays, TrayMenu  # noqa: E402
from serverproc import BUILD, ROOT  # noqa: E402

IDLE_SECONDS = float(os.environ.get("SELVARY_BENCH_IDLE_SECONDS", "600"))
RUNS = int(os.environ.get("SELVARY_BENCH_RUNS", "3"))
DATES = int(os.environ.get("SELVARY_BENCH_DATES", "3"))
DAYS = int(os.environ.get("SELVARY_BENCH_DAYS", "60"))
LOADS = int(os.environ.get("SELVARY_BENCH_LOADS", "5"))
ONLY = [p for p in os.environ.get("SELVARY_BENCH_ONLY", "").split(",") if p]
SIZES = [(1920, 1080), (3840, 2160)]
# The same days as the Chromium page benchmark (tools/page/bench.mjs), so the
# two engines draw the same cards.
FIRST_DAY = datetime.date(2026, 11, 30)
FORCE = "Show today’s quote again"


def log(text):
    print(text, flush=True)


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return {"n": 0}
    return {"n": len(values), "median": round(statistics.median(values), 3), "min": round(min(values), 3),
            "max": round(max(values), 3), "values": [round(v, 3) for v in values]}


def key_date(state):
    return state.split(b"|", 1)[0].decode() if state else None


# --- 1. start to wallpaper ---------------------------------------------------

def timed_start(s, exe=None, timeout=300):
    """Seconds from exec to the state file written; None when no wallpaper came
    (the program ended without one, or the time ran out)."""
    t0 = time.monotonic()
    s.start(exe=exe)
    gone_since = None
    while time.monotonic() - t0 < timeout:
        state = s.read_state()
        if state and b"\n" in state:
            return time.monotonic() - t0
        # The first start hands over to the installed copy: allow a moment with none.
        if s.host_pids():
            gone_since = None
        elif gone_since is None:
            gone_since = time.monotonic()
        elif time.monotonic() - gone_since > 10:
            break
        time.sleep(0.02)
    with open(os.path.join(s.top, "stderr.log"), errors="replace") as f:
        log(f"  no wallpaper from {exe or 'the first start'}; its error output: {f.read()[-500:]!r}")
    return None


def start_to_wallpaper():
    out = {}
    for w, h in SIZES:
        first, later = [], []
        for run in range(RUNS):
            with DesktopSession(w, h) as s:
                first.append(timed_start(s))
                s.stop_program()
                # As at logon: the installed copy starts, and a wallpaper is due.
                if os.path.exists(s.state):
                    os.unlink(s.state)
                later.append(timed_start(s, exe=s.installed))
            show = lambda x: "no wallpaper" if x is None else f"{x:.2f} s"  # noqa: E731
            log(f"start to wallpaper {w}x{h} run {run + 1}: first start {show(first[-1])}, "
                f"installed copy {show(later[-1])}")
        out[f"{w}x{h}"] = {"first_start_s": spread(first), "installed_start_s": spread(later),
                           "failed_starts": first.count(None) + later.count(None)}
    return out


# --- 2. render in WebKitGTK, per step ------------------------------------------

def webkit_renders():
    runs = []
    with DesktopSession(1024, 768) as s:
        folder = os.path.join(s.top, "out")
        os.makedirs(folder)
        for w, h in SIZES:
            for i in range(DATES):
                iso = (FIRST_DAY + datetime.timedelta(days=i)).isoformat()
                # The same day twice in one new page: cold (nothing loaded yet), then warm.
                r = subprocess.run([os.path.join(BUILD, "selvary-render"), "--date", iso, "--date", iso, "--size",
                                    f"{w}x{h}", "-o", folder, "--timings"], env=s.env, capture_output=True,
                                   text=True, timeout=900)
                if r.returncode != 0:
                    log(f"selvary-render {iso} {w}x{h} failed: {r.stderr.strip()}")
                    continue
                for phase, rec in zip(("cold", "warm"), json.loads(r.stdout)):
                    runs.append({"w": w, "h": h, "iso": iso, "phase": phase, "ms": rec["ms"], "bytes": rec["bytes"],
                                 "steps": rec.get("steps") or {}})
                log(f"webkit {w}x{h} {iso}: cold {runs[-2]['ms']:.0f} ms, warm {runs[-1]['ms']:.0f} ms")
    return {"engine": "webkitgtk", "runs": runs}


# --- 3. idle cost --------------------------------------------------------------

# The program lets its web engine go a few seconds after a picture.
RELEASE_WAIT = 60
AFTER_FIRST = 60  # the memory sample after the first picture


def engines(s):
    """Web and network processes of the program."""
    p = s.processes()
    return len(p["web"]) + len(p["network"])


def wait_released(s, timeout=RELEASE_WAIT):
    """Seconds until no web or network process of the program is left; None
    when some are left after the timeout."""
    t0 = time.monotonic()
    while time.monotonic() - t0 < timeout:
        if engines(s) == 0:
            return time.monotonic() - t0
        time.sleep(0.1)
    return None


def idle_cost(result):
    with DesktopSession(1920, 1080) as s:
        s.start()
        if not s.wait_for_state(timeout=300):
            result["error"] = "no first wallpaper"
            return
        applied = time.monotonic()
        released = wait_released(s)
        time.sleep(max(0.0, AFTER_FIRST - (time.monotonic() - applied)))
        c = s.costs()
        result["after_first"] = {
            "seconds": AFTER_FIRST, "released_s": None if released is None else round(released, 2),
            "engine_processes": engines(s),
            "roles": {r: {"rss_kb": v["rss_kb"], "pss_kb": v["pss_kb"]} for r, v in c.items() if r != "other"},
            "pss_kb_total": sum(v["pss_kb"] for r, v in c.items() if r != "other")}
        log(f"{AFTER_FIRST} s after the first picture: sum of PSS "
            f"{result['after_first']['pss_kb_total'] / 1024:.0f} MB, engine processes "
            f"{result['after_first']['engine_processes']} (released {released if released is None else round(released, 1)} s "
            "after the picture)")
        before = s.costs()
        # Threads come and go (the web engine's pools): follow each thread, so
        # that one which ends does not take its wake-ups out of the sum. Counts
        # of a thread after its last look (within a second of its end) are lost.
        first = s.thread_switches()
        last = dict(first)
        t0 = time.monotonic()
        while time.monotonic() - t0 < IDLE_SECONDS:
            time.sleep(min(1.0, max(0.0, IDLE_SECONDS - (time.monotonic() - t0))))
            for key, counts in s.thread_switches().items():
                first.setdefault(key, (0, 0))  # born during the period: all of its switches count
                last[key] = counts
        after = s.costs()
        seconds = time.monotonic() - t0
        roles = {}
        for role in after:
            if role in before:
                a, b = after[role], before[role]
                keys = [k for k in last if k[0] == role]
                roles[role] = {
                    "cpu_s": round(a["cpu_s"] - b["cpu_s"], 3),
                    "wakeups": sum(last[k][0] - first[k][0] for k in keys),
                    "preempted": sum(last[k][1] - first[k][1] for k in keys),
                    "threads": a["threads"],
                    "threads_seen": len(keys),
                    "pids": a["pids"],
                }
        result.update({"seconds": round(seconds, 1), "roles": roles,
                       "cpu_s_total": round(sum(r["cpu_s"] for r in roles.values()), 3),
                       "wakeups_total": sum(r["wakeups"] for r in roles.values()),
                       "pictures_in_folder": len(s.pictures())})
        log(f"idle {seconds:.0f} s: " + ", ".join(
            f"{k} {v['cpu_s']:.2f} s CPU / {v['wakeups']} wake-ups" for k, v in roles.items()))


# --- 4. memory over simulated weeks --------------------------------------------

def memory_over_days():
    clock = FakeDays()
    samples, renders = [], []
    try:
        with DesktopSession(1920, 1080) as s:
            s.start(extra_env=clock.env)
            state = s.wait_for_state(timeout=300)
            if not state:
                return {"error": "no first wallpaper"}
            time.sleep(3)

            def roles():
                return {role: {"rss_kb": v["rss_kb"], "pss_kb": v["pss_kb"]}
                        for role, v in s.costs().items() if role != "other" and v["pids"]}

            def sample(day):
                # The page's memory while it lives (right after its picture),
                # then the program's between pictures, once the engine is gone.
                live = roles()
                released = wait_released(s)
                between = roles()
                samples.append({"day": day, **live, "between": between, "between_engines": engines(s),
                                "released_s": None if released is None else round(released, 2)})
                show = lambda c: ", ".join(f"{r} RSS {v['rss_kb'] / 1024:.0f} MB PSS {v['pss_kb'] / 1024:.0f} MB"  # noqa: E731
                                           for r, v in c.items())
                log(f"memory day {day}: {show(live)}" + ("" if live.get("web") else " (no web process)") +
                    f"; between pictures: {show(between)}")

            sample(0)
            tray = TrayMenu(s)
            start_date = key_date(state)
            ended = None
            for day in range(1, DAYS + 1):
                # Each day's picture comes from a released engine, as it does
                # after hours without one.
                if wait_released(s) is None:
                    log(f"memory day {day}: the engine was not let go within {RELEASE_WAIT} s")
                clock.set(day)
                want = (datetime.date.fromisoformat(start_date) + datetime.timedelta(days=day)).isoformat()
                t0 = time.monotonic()
                try:
                    tray.click(FORCE)
                except RuntimeError as e:
                    ended = {"day": day, "error": str(e)}
                end = time.monotonic() + 300
                while ended is None and time.monotonic() < end:
                    new = s.wait_for_state(different_from=state, timeout=end - time.monotonic())
                    if new is None:
                        break
                    state = new
                    if key_date(state) == want:
                        break
                renders.append(round(time.monotonic() - t0, 3) if key_date(state) == want else None)
                if not s.host_pids():
                    ended = ended or {"day": day, "error": "the program ended"}
                if ended:
                    log(f"memory: the program ended on simulated day {day}: {ended['error']}")
                    break
                if day % 5 == 0 or day == DAYS:
                    sample(day)
            pictures = len(s.pictures())
    finally:
        clock.close()
    out = {"days": DAYS, "samples": samples, "render_s": spread(renders), "pictures_left": pictures}
    if ended:
        out["ended"] = ended
    return out


# --- 5. page load ----------------------------------------------------------------

def page_load():
    probe = os.path.join(BUILD, "robust-bridge")
    if not os.path.exists(probe):
        return {"error": "build/robust-bridge is missing"}
    with DesktopSession(1024, 768) as s:
        r = subprocess.run([probe, "load", str(LOADS)], env=s.env, capture_output=True, text=True, timeout=900)
    if r.returncode != 0:
        return {"error": r.stderr.strip()[-500:]}
    loads = json.loads(r.stdout)
    log("page load (WebKitGTK): " + ", ".join(f"{x:.0f} ms" for x in loads["ms"]))
    return {"webkit_ms": spread(loads["ms"])}


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(BUILD, "bench", "host.json")
    for exe in ("selvary", "selvary-render"):
        if not os.path.exists(os.path.join(BUILD, exe)):
            raise SystemExit(f"build/{exe} is missing: run `make build` first")
    started = time.time()
    report = {"machine": {"cpus": os.cpu_count(), "load_at_start": os.getloadavg(),
                          "started": datetime.datetime.utcfromtimestamp(started).isoformat() + "Z"},
              "settings": {"idle_seconds": IDLE_SECONDS, "runs": RUNS, "dates": DATES, "days": DAYS}}
    if ONLY and os.path.exists(out_path):
        with open(out_path) as f:
            report = json.load(f)
    if ONLY:
        report.setdefault("remeasured", []).append(
            {"parts": ONLY, "started": datetime.datetime.utcfromtimestamp(started).isoformat() + "Z",
             "load_at_start": os.getloadavg()})
    wanted = lambda name: not ONLY or name in ONLY  # noqa: E731
    # The idle program costs nothing but its own CPU time and wake-ups, which are
    # counted per process; it runs beside the other measurements to save ten minutes.
    idle = {}
    idle_thread = threading.Thread(target=idle_cost, args=(idle,))
    if wanted("idle"):
        idle_thread.start()
    for name, fn in (("page_load", page_load), ("start_to_wallpaper", start_to_wallpaper),
                     ("webkit", webkit_renders), ("memory", memory_over_days)):
        if not wanted(name):
            continue
        t0 = time.monotonic()
        try:
            report[name] = fn()
        except Exception as e:  # a failed part is reported, the others still run
            report[name] = {"error": f"{type(e).__name__}: {e}"}
            log(f"{name} failed: {e}")
        log(f"-- {name} took {time.monotonic() - t0:.0f} s")
    if wanted("idle"):
        idle_thread.join()
        report["idle"] = idle
    if ONLY:
        report["remeasured"][-1]["load_at_end"] = os.getloadavg()
    else:
        report["machine"]["load_at_end"] = os.getloadavg()
        report["machine"]["seconds"] = round(time.time() - started)
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with open(out_path, "w") as f:
        json.dump(report, f, indent=1)
    log(f"wrote {os.path.relpath(out_path, ROOT)}")


if __name__ == "__main__":
    main()
