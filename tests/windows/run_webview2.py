#!/usr/bin/env python3
"""Runs the WebView2 web view's tests under Wine against the stand-in runtime.

Starts a headless Chromium on 127.0.0.1 (a fresh profile, its DevTools port
chosen by itself), a fresh Wine prefix and an Xvfb display, then the test
programs with SELVARY_TEST_CDP naming the browser (SELVARY_TEST_CDP_SPARE a second one,
for the test that ends a browser) and WEBVIEW2_BROWSER_EXECUTABLE_FOLDER the
stand-in's folder. Everything it starts
it ends again: the prefix with wineserver -k, Chromium by its process.

usage: run_webview2.py --build DIR --standin DIR --web DIR [--filter GTEST_FILTER]

The real-page test leaves the picture it drew in DIR/run/real-page.jpg.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

BROWSER_START_LIMIT = 30  # seconds for Chromium to name its DevTools port
RUN_LIMIT = 600  # seconds for one test program, Wine's first start included
PROGRAMS = ["webview2_script_test.exe", "webview2_test.exe"]


def fail(message):
    print(f"run_webview2: {message}", file=sys.stderr)
    sys.exit(1)


def start_browser(profile):
    """A headless Chromium with its DevTools endpoint on loopback; (process, port)."""
    chromium = shutil.which("chromium")
    if not chromium:
        fail("chromium is not installed (tools/deps.sh installs it)")
    shutil.rmtree(profile, ignore_errors=True)
    profile.mkdir(parents=True)
    args = [chromium, "--headless", "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
            "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", f"--user-data-dir={profile}", "about:blank"]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
    browser = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = profile / "DevToolsActivePort"
    end = time.monotonic() + BROWSER_START_LIMIT
    while time.monotonic() < end:
        if browser.poll() is not None:
            fail(f"chromium ended at once (code {browser.returncode})")
        if port_file.exists():
            lines = port_file.read_text().split()
            if lines and lines[0].isdigit():
                return browser, int(lines[0])
        time.sleep(0.1)
    stop_browser(browser)
    fail(f"chromium named no DevTools port within {BROWSER_START_LIMIT} s")


def stop_browser(browser):
    browser.terminate()
    try:
        browser.wait(timeout=10)
    except subprocess.TimeoutExpired:
        browser.kill()
        browser.wait()


def windows_path(path):
    # Wine's Z: drive is the Linux root.
    return "Z:" + str(path.resolve()).replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--standin", required=True, type=Path)
    parser.add_argument("--web", required=True, type=Path, help="the page tree (build/web)")
    parser.add_argument("--filter", default="")
    options = parser.parse_args()
    options.build = options.build.resolve()
    options.standin = options.standin.resolve()
    options.web = options.web.resolve()
    for tool in ("wine", "xvfb-run"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed (tools/deps.sh installs it)")
    client = options.standin / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll"
    if not client.exists():
        fail(f"no stand-in runtime at {client} (make webview2-standin)")
    if not (options.web / "index.html").exists():
        fail(f"no page tree at {options.web} (make web-tree)")

    work = options.build / "run"
    prefix = work / "wine-prefix"
    shutil.rmtree(prefix, ignore_errors=True)
    prefix.mkdir(parents=True)
    browser, port = start_browser(work / "chromium-profile")
    # A second browser for the test that ends one.
    spare, spare_port = start_browser(work / "chromium-spare")
    env = dict(os.environ,
               WINEPREFIX=str(prefix), WINEDLLOVERRIDES="mscoree,mshtml=", WINEDEBUG="-all",
               SELVARY_TEST_CDP=f"127.0.0.1:{port}", SELVARY_TEST_CDP_SPARE=f"127.0.0.1:{spare_port}",
               WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=windows_path(options.standin),
               SELVARY_TEST_WEB_TREE=windows_path(options.web), SELVARY_TEST_OUT=windows_path(work))
    failed = []
    try:
        for program in PROGRAMS:
            command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "wine", str(options.build / program)]
            if options.filter:
                command.append(f"--gtest_filter={options.filter}")
            print(f"=== {program}", flush=True)
            try:
                code = subprocess.run(command, env=env, timeout=RUN_LIMIT).returncode
            except subprocess.TimeoutExpired:
                code = f"no end within {RUN_LIMIT} s"
            if code != 0:
                failed.append(f"{program} ({code})")
    finally:
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        stop_browser(browser)
        stop_browser(spare)
    if failed:
        fail("failed: " + ", ".join(failed))
    print("run_webview2: all passed")


if __name__ == "__main__":
    main()
