# The page renderer's own commands: finished wallpapers to look at, and the
# per-step timings of a render in headless Chromium.

.PHONY: wallpapers bench-page
# A week at 1920 × 1080 and a few other dates and screen sizes, as JPEG files.
wallpapers: web-tree
	node tools/page/wallpapers.mjs $(BUILD)/wallpapers

bench-page: web-tree
	node tools/page/bench.mjs $(BUILD)/bench/page-chromium.json
BENCH_TARGETS += bench-page
