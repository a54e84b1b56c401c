#!/usr/bin/python3
"""Loads a page in WebKitGTK (the engine the program draws with, set up as the
program sets it up: CPU drawing, document-viewer cache), calls an async
function body in it and prints what it returns as JSON.

usage: webkit_page.py URL BODY [SECONDS]
BODY is the body of an async function; its result must be JSON-serialisable.
Exits 1 with the error on standard error when the page fails or throws."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402


def main():
    url, body = sys.argv[1], sys.argv[2]
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    outcome = {}
    context = WebKit2.WebContext.new_ephemeral()
    context.set_cache_model(WebKit2.CacheModel.DOCUMENT_VIEWER)
    settings = WebKit2.Settings()
    settings.set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    view = WebKit2.WebView(web_context=context, settings=settings)
    window = Gtk.OffscreenWindow()
    window.add(view)
    window.set_default_size(800, 600)
    window.show_all()

    def finish(key, value):
        if not outcome:
            outcome[key] = value
            Gtk.main_quit()

    def called(v, result):
        try:
            finish("json", v.call_async_javascript_function_finish(result).to_json(0))
        except GLib.Error as e:
            finish("error", e.message)

    def loaded(v, event):
        if event == WebKit2.LoadEvent.FINISHED:
            v.call_async_javascript_function(body, -1, None, None, None, None, called)

    view.connect("load-changed", loaded)
    view.connect("load-failed", lambda v, e, uri, err: finish("error", f"{uri}: {err.message}") or True)
    GLib.timeout_add_seconds(seconds, lambda: finish("error", "the page did not answer in time"))
    view.load_uri(url)
    Gtk.main()
    if "error" in outcome:
        print(outcome["error"], file=sys.stderr)
        sys.exit(1)
    print(outcome["json"])


if __name__ == "__main__":
    main()
