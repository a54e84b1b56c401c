#!/usr/bin/python3
"""Gathers the figures of one `make bench` run into build/bench/report.md
(readable, with charts) and build/bench/report.json (every raw number).

Inputs, all in build/bench/: host.json (bench/host_bench.py), page-chromium.json
(the page's Chromium benchmark), pageload-chromium.json, cards.json (the card
benchmark). A missing input leaves its rows out and says so."""
import json
import os
import statistics
import sys

from PIL import Image, ImageDraw, ImageFont

BENCH = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "bench")
STEPS = ["fonts", "cardDraw", "cardEncode", "cardDecode", "photo", "pageDraw", "compose", "jpeg", "total"]
SIZES = ["1920x1080", "3840x2160"]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def load(name):
    try:
        with open(os.path.join(BENCH, name)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def med(values):
    values = [v for v in values if isinstance(v, (int, float))]
    return statistics.median(values) if values else None


def fmt(x, unit="", digits=0):
    if x is None:
        return "–"
    return f"{x:,.{digits}f}{unit}"


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def bar_chart(path, title, groups, series, colours, unit):
    """Horizontal grouped bars: groups = [(label, [value per series])]."""
    row, gap, left, right, top = 18, 10, 190, 120, 60
    height = top + len(groups) * (row * len(series) + gap) + 40
    img = Image.new("RGB", (900, height), "white")
    d = ImageDraw.Draw(img)
    d.text((16, 14), title, fill="black", font=font(18))
    for i, (name, colour) in enumerate(zip(series, colours)):
        d.rectangle([16 + i * 180, 40, 30 + i * 180, 52], fill=colour)
        d.text((36 + i * 180, 38), name, fill="black", font=font(13))
    top += 10
    biggest = max([v for _, vs in groups for v in vs if v] or [1])
    scale = (900 - left - right) / biggest
    y = top
    for label, values in groups:
        d.text((16, y + 2), label, fill="black", font=font(13))
        for v, colour in zip(values, colours):
            if v:
                d.rectangle([left, y, left + max(1, v * scale), y + row - 3], fill=colour)
                d.text((left + v * scale + 6, y + 1), f"{v:,.0f} {unit}", fill="#333", font=font(12))
            y += row
        y += gap
    img.save(path)


def line_chart(path, title, xs, lines, colours, unit):
    w, h, left, bottom, top, right = 900, 420, 80, 50, 60, 180
    img = Image.new("RGB", (w, h), "white")
    d = ImageDraw.Draw(img)
    d.text((16, 14), title, fill="black", font=font(18))
    values = [v for _, vs in lines for v in vs if v is not None]
    hi = max(values or [1]) * 1.1
    x0, x1, y0, y1 = left, w - right, h - bottom, top
    d.line([x0, y0, x1, y0], fill="black")
    d.line([x0, y0, x0, y1], fill="black")
    for k in range(5):
        v = hi * k / 4
        y = y0 - (y0 - y1) * k / 4
        d.line([x0 - 4, y, x1, y], fill="#ddd")
        d.text((8, y - 7), f"{v:,.0f} {unit}", fill="#333", font=font(11))
    span = (max(xs) - min(xs)) or 1
    px = lambda x: x0 + (x1 - x0) * (x - min(xs)) / span  # noqa: E731
    for x in xs:
        d.text((px(x) - 6, y0 + 8), str(x), fill="#333", font=font(11))
    d.text(((x0 + x1) / 2 - 30, h - 22), "simulated day", fill="black", font=font(12))
    for i, ((name, vs), colour) in enumerate(zip(lines, colours)):
        pts = [(px(x), y0 - (y0 - y1) * v / hi) for x, v in zip(xs, vs) if v is not None]
        if len(pts) > 1:
            d.line(pts, fill=colour, width=3)
        for p in pts:
            d.ellipse([p[0] - 3, p[1] - 3, p[0] + 3, p[1] + 3], fill=colour)
        d.rectangle([x1 + 16, top + i * 22, x1 + 30, top + i * 22 + 12], fill=colour)
        d.text((x1 + 36, top + i * 22 - 2), name, fill="black", font=font(12))
    img.save(path)


def engine_table(webkit, chromium):
    """{(size, phase): {step: (webkit median, chromium median)}} over the same dates."""
    out = {}
    wk_runs = (webkit or {}).get("runs", [])
    ch_runs = (chromium or {}).get("runs", [])
    dates = {r["iso"] for r in wk_runs}
    for size in SIZES:
        w, h = map(int, size.split("x"))
        for phase in ("cold", "warm"):
            wk = [r for r in wk_runs if r["w"] == w and r["h"] == h and r["phase"] == phase]
            ch = [r for r in ch_runs if r["w"] == w and r["h"] == h and r["phase"] == phase and r["iso"] in dates]
            row = {}
            for step in STEPS + ["render"]:
                pick = (lambda r: r["ms"]) if step == "render" else (lambda r, s=step: r["steps"].get(s))
                row[step] = (med([pick(r) for r in wk]), med([pick(r) for r in ch]))
            out[(size, phase)] = {"row": row, "runs": (len(wk), len(ch))}
    return out


# The figures the program is held to: (label, goal, unit, lower is better).
GOALS = {
    "web_first": ("Web process RSS after the first wallpaper", 350, "MB"),
    "web_growth": ("Web process RSS growth over the simulated days (last sample − first)", 50, "MB"),
    "all_peak": ("All Selvary processes together (sum of PSS), highest sample", 550, "MB"),
    "all_after_first": ("All Selvary processes (sum of PSS), 60 s after the first wallpaper", 80, "MB"),
    "engines_between": ("Web engine processes alive between pictures (most seen)", 0, ""),
    "show_again_released": ("\u201cShow today\u2019s quote again\u201d to applied wallpaper, engine released, median", 1.5, "s"),
    "ratio": ("Cold render, WebKitGTK / Chromium, same page and dates, same run", 1.2, "×"),
    "start_1920x1080": ("Start to applied wallpaper 1920x1080, median", 1.5, "s"),
    "start_3840x2160": ("Start to applied wallpaper 3840x2160, median", 3.5, "s"),
    "idle_host_wakeups": ("Host wake-ups in 10 minutes idle", 12, ""),
    "idle_cpu": ("CPU time of all processes in 10 minutes idle", 0.3, "s"),
}


def goal_rows(host, eng):
    """[(key, label, figure, goal, unit, met, note)] for every goal this run measured."""
    rows = []

    def add(key, figure, note="", label=None, strict=False):
        lab, goal, unit = GOALS[key]
        met = None if figure is None else (figure < goal if strict else figure <= goal)
        rows.append((key, label or lab, figure, goal, unit, met, note))

    samples = (host.get("memory") or {}).get("samples", [])
    webs = [smp["web"]["rss_kb"] / 1024 for smp in samples if smp.get("web")]
    add("web_first", webs[0] if webs else None)
    days = (host.get("memory") or {}).get("days", "?")
    add("web_growth", webs[-1] - webs[0] if len(webs) > 1 else None,
        f"peak {max(webs) - webs[0]:,.0f} MB above the first sample" if len(webs) > 1 else "",
        label=f"Web process RSS growth over {days} simulated days (last sample − first)")
    totals = [sum(smp[r]["rss_kb"] for r in ("host", "web", "network") if smp.get(r)) / 1024 for smp in samples]
    pss = [sum(smp[r]["pss_kb"] for r in ("host", "web", "network") if smp.get(r)) / 1024 for smp in samples]
    # PSS shares each shared page among the processes that map it; summing RSS
    # would count the engine's libraries (about 100 MB) once per process.
    add("all_peak", max(pss) if pss else None, f"sum of RSS {max(totals):,.0f} MB" if totals else "")
    for size in SIZES:
        wk, ch = eng.get((size, "cold"), {}).get("row", {}).get("render", (None, None))
        add("ratio", wk / ch if wk and ch else None, f"{fmt(wk, ' ms')} / {fmt(ch, ' ms')}",
            label=f"Cold render {size}, WebKitGTK / Chromium, same page and dates, same run")
    idle = host.get("idle") or {}
    after = idle.get("after_first") or {}
    if after:
        add("all_after_first", after["pss_kb_total"] / 1024,
            f"engine let go {fmt(after.get('released_s'), ' s', 1)} after the picture; "
            + ", ".join(f"{r} {v['pss_kb'] / 1024:,.0f}" for r, v in after["roles"].items()))
    counts = [smp["between_engines"] for smp in samples if "between_engines" in smp] + \
        ([after["engine_processes"]] if after else [])
    if counts:
        add("engines_between", max(counts), f"{len(counts)} looks between pictures")
    rs = (host.get("memory") or {}).get("render_s") or {}
    add("show_again_released", rs.get("median"),
        f"{rs.get('n', 0)} simulated days, each clicked with no engine running" if rs.get("n") else "")
    stw = host.get("start_to_wallpaper") or {}
    for size in SIZES:
        r = stw.get(size, {})
        inst, first = r.get("installed_start_s", {}), r.get("first_start_s", {})
        add(f"start_{size}", inst.get("median"),
            f"installed copy, as at logon (median of {inst.get('n', 0)}); the first start, which installs "
            f"itself first: {fmt(first.get('median'), ' s', 2)}")
    idle = host.get("idle") or {}
    roles = idle.get("roles") or {}
    scale = 600 / idle["seconds"] if idle.get("seconds") else None
    if roles.get("host") and scale:
        add("idle_host_wakeups", roles["host"]["wakeups"] * scale,
            f"measured {roles['host']['wakeups']} in {idle['seconds']:.0f} s" + (" (scaled to 10 min)" if scale != 1 else ""))
    if roles and scale:
        add("idle_cpu", idle["cpu_s_total"] * scale,
            f"{idle['wakeups_total']:,} wake-ups in all" + (f"; measured over {idle['seconds']:.0f} s, scaled" if scale != 1 else ""),
            strict=True)
    return rows


def goals_table(host, eng):
    md = ["## Goals", "", "| Measure | This run | Goal | Met | |", "|---|---|---|---|---|"]
    for _, label, figure, goal, unit, met, note in goal_rows(host, eng):
        digits = 2 if unit in ("s", "×") else 0
        sign = "<" if label.startswith("CPU") else "≤"
        md.append(f"| {label} | {fmt(figure, (' ' + unit) if unit and unit != '×' else '', digits)} | "
                  f"{sign} {goal:g}{(' ' + unit) if unit and unit != '×' else ''} | "
                  f"{'–' if met is None else ('yes' if met else '**no**')} | {note} |")
    return md


def main():
    host = load("host.json") or {}
    chromium = load("page-chromium.json")
    pageload_ch = load("pageload-chromium.json")
    cards = load("cards.json")
    md = ["# Selvary on this machine: benchmarks", ""]
    m = host.get("machine", {})
    md += [f"Measured {m.get('started', '?')} on {m.get('cpus', '?')} CPUs; load average at the start "
           f"{', '.join(f'{x:.1f}' for x in m.get('load_at_start', []))}, at the end "
           f"{', '.join(f'{x:.1f}' for x in m.get('load_at_end', []))}. The whole host part took "
           f"{m.get('seconds', '?')} s. Figures are what this run measured; they assert nothing. "
           "A load average above the number of CPUs means other work shared the machine, and every time "
           "below is longer for it.", ""]
    for again in host.get("remeasured", []):
        md += [f"Measured again at {again['started']} (load average "
               f"{', '.join(f'{x:.1f}' for x in again.get('load_at_start', []))}): {', '.join(again['parts'])}.", ""]
    s = host.get("settings", {})
    md += [f"Settings: idle period {s.get('idle_seconds', '?')} s, {s.get('runs', '?')} starts per size, "
           f"{s.get('dates', '?')} dates per size in WebKitGTK, {s.get('days', '?')} simulated days.", ""]

    # ---- headline
    stw = host.get("start_to_wallpaper", {})
    eng = engine_table(host.get("webkit"), chromium)
    idle = host.get("idle", {})
    mem = host.get("memory", {})
    samples = mem.get("samples", [])
    first, last = (samples[0], samples[-1]) if samples else ({}, {})
    pl = host.get("page_load", {})
    head = ["## Headline", "", "| Measure | Figure |", "|---|---|"]
    for size in SIZES:
        r = stw.get(size, {})
        f, i = r.get("first_start_s", {}), r.get("installed_start_s", {})
        head.append(f"| Start to wallpaper {size}, first start (installs itself) / installed copy | "
                    f"{fmt(f.get('median'), ' s', 2)} / {fmt(i.get('median'), ' s', 2)} (median of {f.get('n', 0)}) |")
    for size in SIZES:
        row = eng.get((size, "cold"), {}).get("row", {})
        wk, ch = row.get("render", (None, None))
        ratio = f"{wk / ch:.2f}" if wk and ch else "–"
        head.append(f"| Render {size}, new page: WebKitGTK / Chromium (ratio) | "
                    f"{fmt(wk, ' ms')} / {fmt(ch, ' ms')} ({ratio}) |")
    if idle.get("roles"):
        period = f"{idle['seconds'] / 60:.0f} min" if idle["seconds"] >= 60 else f"{idle['seconds']:.0f} s"
        head.append(f"| Idle {period} after the first wallpaper: CPU time, wake-ups (all processes) | "
                    f"{idle['cpu_s_total']:.2f} s, {idle['wakeups_total']:,} |")
    for label, sample in (("after the first wallpaper", first), (f"after {mem.get('days', '?')} simulated days", last)):
        if sample:
            parts = [f"{r} {sample[r]['rss_kb'] / 1024:,.0f} / {sample[r]['pss_kb'] / 1024:,.0f}"
                     for r in ("host", "web", "network") if r in sample]
            head.append(f"| Memory {label}, RSS / PSS MB | {'; '.join(parts)} |")
    wk_load = (pl.get("webkit_ms") or {}).get("median")
    ch_load = med((pageload_ch or {}).get("ms", []))
    head.append(f"| Page load to ready: WebKitGTK / Chromium | {fmt(wk_load, ' ms')} / {fmt(ch_load, ' ms')} |")
    md += head + [""]
    md += goals_table(host, eng) + [""]

    # ---- 1. start
    md += ["## 1. Start to wallpaper", "",
           "The real program under Xvfb with its own session bus and a fresh data folder, from exec to the state "
           "file \"showing.txt\" written. First start: the build's copy installs itself into the data folder and "
           "starts the installed copy, which draws. Installed copy: the state file removed (a wallpaper is due) "
           "and the installed copy started, as at logon.", "",
           "| Size | Start | Median | Min | Max | Runs |", "|---|---|---|---|---|---|"]
    for size in SIZES:
        for key, label in (("first_start_s", "first start"), ("installed_start_s", "installed copy")):
            r = stw.get(size, {}).get(key, {})
            md.append(f"| {size} | {label} | {fmt(r.get('median'), ' s', 2)} | {fmt(r.get('min'), ' s', 2)} | "
                      f"{fmt(r.get('max'), ' s', 2)} | {r.get('n', 0)} |")
    failed = sum(v.get("failed_starts", 0) for v in stw.values() if isinstance(v, dict))
    if failed:
        md.append(f"\nStarts that brought no wallpaper within five minutes (left out of the figures): {failed}.")
    if "error" in stw:
        md.append(f"\nNot measured: {stw['error']}")
    md.append("")

    # ---- 2. engines
    md += ["## 2. Render in both engines", "",
           "The same page tree, dates and sizes: `selvary-render` (WebKitGTK, CPU drawing) and the page's own "
           "Chromium benchmark (headless Chromium), in the same `make bench` run. Medians in milliseconds of "
           "the steps the page reports; a new page draws everything (cold), the same day again is served by "
           "the caches (warm). Ratio = WebKitGTK / Chromium.", ""]
    if not chromium:
        md.append("Chromium figures missing (build/bench/page-chromium.json).\n")
    for (size, phase), t in eng.items():
        md += [f"**{size}, {phase}** ({t['runs'][0]} WebKitGTK runs, {t['runs'][1]} Chromium runs)", "",
               "| Step | WebKitGTK | Chromium | Ratio |", "|---|---|---|---|"]
        for step in STEPS + ["render"]:
            wk, ch = t["row"][step]
            if wk is None and ch is None:
                continue
            ratio = f"{wk / ch:.2f}" if wk and ch else "–"
            md.append(f"| {step} | {fmt(wk)} | {fmt(ch)} | {ratio} |")
        md.append("")
    groups = []
    for size in SIZES:
        row = eng.get((size, "cold"), {}).get("row", {})
        for step in ("cardDraw", "cardEncode", "cardDecode", "photo", "pageDraw", "compose", "jpeg", "total"):
            if step in row and any(row[step]):
                groups.append((f"{size} {step}", list(row[step])))
    if groups:
        bar_chart(os.path.join(BENCH, "engines.png"), "Cold render per step, milliseconds (median)", groups,
                  ["WebKitGTK", "Chromium"], ["#7A2533", "#4a7fb5"], "ms")
        md += ["![Per step, WebKitGTK against Chromium](engines.png)", ""]
    if cards:
        md += [f"Card benchmark ({cards.get('engine', '?')}): {cards.get('what', '')}; median over styles "
               f"{fmt(cards.get('median'), ' ms')}.", "",
               "| Style | Draw and encode, median ms | Encode, median ms |", "|---|---|---|"]
        for style, r in sorted(cards.get("styles", {}).items()):
            md.append(f"| {style} | {fmt(r.get('median'))} | {fmt(r.get('encodeMedian'))} |")
        md.append("")

    # ---- 3. idle
    md += ["## 3. Idle cost", "",
           f"After the first wallpaper, {idle.get('seconds', '?')} s with nothing to do (the minute ticker runs). "
           "CPU time is user + system time from /proc; wake-ups are the voluntary context switches of all threads "
           "(a thread that sleeps and is woken); preempted are the involuntary ones. This program ran beside the "
           "other measurements: its CPU time and wake-ups are its own whatever else runs.", "",
           "| Process | CPU s | Wake-ups | Wake-ups per minute | Preempted | Threads |", "|---|---|---|---|---|---|"]
    for role, r in (idle.get("roles") or {}).items():
        per_min = r["wakeups"] / (idle["seconds"] / 60) if idle.get("seconds") else None
        md.append(f"| {role} | {r['cpu_s']:.2f} | {r['wakeups']:,} | {fmt(per_min, '', 1)} | {r['preempted']:,} | "
                  f"{r['threads']} |")
    if "error" in idle:
        md.append(f"\nNot measured: {idle['error']}")
    md.append("")

    # ---- 4. memory
    md += ["## 4. Memory over weeks", "",
           f"The real program at 1920 × 1080; its clock moved on by a day at a time (libfaketime, wall clock only) "
           f"and each day forced through the tray's \"Show today’s quote again\": {mem.get('days', '?')} renders of "
           "successive dates through the real page. Resident (RSS) and proportional (PSS) memory in MB. The page "
           "keeps up to 40 cards, of which one decoded (3240 × 3156, about 41 MB) and the others as PNG "
           "(about 1 MB each), and up to 24 photographs.", "",
           "Each row is read right after the day's picture, while the page lives, and again between "
           "pictures, once the program has let its engine go.", "",
           "| Day | host RSS | host PSS | web RSS | web PSS | network RSS | network PSS | between: all PSS | "
           "between: engine processes |", "|---|---|---|---|---|---|---|---|---|"]
    for smp in samples:
        cells = []
        for r in ("host", "web", "network"):
            v = smp.get(r)
            cells += [fmt(v["rss_kb"] / 1024) if v else "–", fmt(v["pss_kb"] / 1024) if v else "–"]
        b = smp.get("between")
        cells += [fmt(sum(v["pss_kb"] for v in b.values()) / 1024) if b else "–",
                  str(smp.get("between_engines", "–"))]
        md.append(f"| {smp['day']} | " + " | ".join(cells) + " |")
    webs = [(smp["day"], smp["web"]["rss_kb"] / 1024) for smp in samples if smp.get("web")]
    if len(webs) > 1:
        top_day, top = max(webs, key=lambda x: x[1])
        md += ["", f"The web process's resident memory went from {webs[0][1]:,.0f} MB to {webs[-1][1]:,.0f} MB; "
                   f"its highest was {top:,.0f} MB on day {top_day}, "
                   f"{(top - webs[0][1]) / max(1, top_day):,.0f} MB a day on average until then."]
    rs = mem.get("render_s", {})
    if rs.get("n"):
        md += ["", f"Forced render of a new day, click to state file: median {rs['median']:.2f} s "
                   f"(min {rs['min']:.2f}, max {rs['max']:.2f}, {rs['n']} days). Pictures left in the data folder "
                   f"at the end: {mem.get('pictures_left')}."]
    if len(samples) > 1:
        xs = [smp["day"] for smp in samples]
        lines = [(f"{r} {k.upper()}", [smp.get(r, {}).get(f"{k}_kb", 0) / 1024 if smp.get(r) else None for smp in samples])
                 for r in ("web", "host", "network") for k in ("rss", "pss")]
        line_chart(os.path.join(BENCH, "memory.png"), "Memory over simulated days, MB", xs, lines,
                   ["#7A2533", "#c77d8a", "#2f6b3a", "#8cc49a", "#4a7fb5", "#9cc0e4"], "MB")
        md += ["", "![Memory over simulated days](memory.png)"]
    if mem.get("ended"):
        md.append(f"\n**The program ended on simulated day {mem['ended']['day']}** ({mem['ended']['error']}); "
                  "the figures stop there.")
    if "error" in mem:
        md.append(f"\nNot measured: {mem['error']}")
    md.append("")

    # ---- 5. page load
    md += ["## 5. Page load", "",
           "From navigation to the page's ready state (both `window.render` and `window.SV` set; the data script is "
           "about 10.7 MB). WebKitGTK: the program's own page host, from opening the page to the `svReady` call "
           "(the start-up script looks at the load event, then every 200 ms). Chromium: a new browser "
           "context each time, from the program's content server.", "",
           "| Engine | Median | Min | Max | Loads |", "|---|---|---|---|---|"]
    wkl = pl.get("webkit_ms") or {}
    md.append(f"| WebKitGTK | {fmt(wkl.get('median'), ' ms')} | {fmt(wkl.get('min'), ' ms')} | "
              f"{fmt(wkl.get('max'), ' ms')} | {wkl.get('n', 0)} |")
    chl = (pageload_ch or {}).get("ms", [])
    md.append(f"| Chromium | {fmt(med(chl), ' ms')} | {fmt(min(chl) if chl else None, ' ms')} | "
              f"{fmt(max(chl) if chl else None, ' ms')} | {len(chl)} |")
    if "error" in pl:
        md.append(f"\nWebKitGTK not measured: {pl['error']}")
    md.append("")

    with open(os.path.join(BENCH, "report.md"), "w") as f:
        f.write("\n".join(md))
    with open(os.path.join(BENCH, "report.json"), "w") as f:
        json.dump({"host": host, "chromium_page": chromium, "chromium_page_load": pageload_ch, "cards": cards,
                   "engines": {f"{k[0]} {k[1]}": v for k, v in eng.items()}}, f, indent=1)
    print("\n".join(head))
    print(f"wrote {os.path.join(BENCH, 'report.md')}")


if __name__ == "__main__":
    main()
