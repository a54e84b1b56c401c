# The Windows program, cross-compiled with Debian's MinGW-w64 in a build
# folder of its own (make windows), its tests under Wine (make
# test-windows, run by CI after make test), and the checks that the core and
# the app include only the platform's neutral headers and compile for Windows
# (part of make test).
WIN_BUILD   := $(BUILD)/windows
WIN_HTTPLIB := $(WIN_BUILD)/httplib
WIN_JOBS    ?= $(shell nproc)
# The stand-in WebView2 runtime, a build of its own (mk/webview2.mk), once
# its sources are there.
WIN_STANDIN := $(if $(wildcard mk/webview2.mk),webview2-standin)

.PHONY: windows windows-configure test-windows test-cross-compile
$(WIN_HTTPLIB)/httplib.h: tools/windows/fetch_httplib.sh | $(BUILD)/.deps
	tools/windows/fetch_httplib.sh $(WIN_HTTPLIB)

$(WIN_BUILD)/CMakeCache.txt: $(WIN_HTTPLIB)/httplib.h cmake/mingw-w64-x86_64.cmake | $(BUILD)/.deps
	cmake -S $(ROOT) -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DSELVARY_WEB_TREE=$(WEB_OUT) -DSELVARY_HTTPLIB_DIR=$(WIN_HTTPLIB)

windows-configure: deps web-tree $(WIN_BUILD)/CMakeCache.txt

# Selvary.exe, and what its tests run inside Wine: the probe and the stand-in
# WebView2 runtime (build/windows/webview2-standin/). The unit test programs
# are built by test-windows, one by one.
windows: windows-configure $(WIN_STANDIN)
	cmake --build $(WIN_BUILD) -j$(WIN_JOBS)
	@echo "windows: $(WIN_BUILD)/Selvary.exe"

# The unit tests first (each built on its own, so one that does not build
# yet leaves the others to run), then the program end to end. One pristine
# Wine prefix per run, copied for each test.
test-windows: windows-configure
	@rm -rf $(WIN_BUILD)/wine/template
	@failed=""; \
	$(PYTHON) tests/windows/unit.py $(WIN_JOBS) || failed="$$failed unit"; \
	{ $(MAKE) --no-print-directory windows && $(PYTHON) tests/windows/run.py; } || failed="$$failed end-to-end"; \
	if [ -n "$$failed" ]; then echo "test-windows FAILED:$$failed"; exit 1; fi

test-cross-compile: windows-configure
	$(PYTHON) tools/check_seam.py $(ROOT)
	$(PYTHON) tools/windows/cross_check.py $(WIN_BUILD) $(WIN_JOBS)
TEST_TARGETS += test-cross-compile
