# `make bench`: the real program measured on this machine (start to wallpaper,
# render per step in WebKitGTK, idle cost, memory over simulated weeks, page
# load), gathered with the page's and the cards' Chromium benchmarks into
# build/bench/report.md and report.json. Prints figures, asserts nothing.
# SELVARY_BENCH_IDLE_SECONDS=60 shortens the ten idle minutes.
.PHONY: bench-host bench-report

bench-host: host
	@mkdir -p $(BUILD)/bench
	$(PYTHON) bench/host_bench.py $(BUILD)/bench/host.json
	node bench/pageload-chromium.mjs 5 > $(BUILD)/bench/pageload-chromium.json

# After every other benchmark of this run, whichever file listed it.
.SECONDEXPANSION:
bench-report: $$(filter-out bench-report,$$(BENCH_TARGETS))
	$(PYTHON) bench/report.py $(BUILD)/bench

BENCH_TARGETS += bench-host bench-report
