# The web view on WebView2 and its stand-in runtime, cross-compiled with
# MinGW-w64 and tested under Wine against a real headless Chromium.

WEBVIEW2_BUILD := $(BUILD)/windows-webview2
WEBVIEW2_STANDIN := $(BUILD)/windows/webview2-standin

.PHONY: webview2-standin test-webview2
$(WEBVIEW2_BUILD)/CMakeCache.txt: | $(BUILD)/.deps
	cmake -S $(ROOT)/tests/windows/webview2 -B $(WEBVIEW2_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/tests/windows/webview2/mingw.cmake \
	  -DSELVARY_STANDIN_DIR=$(WEBVIEW2_STANDIN)

webview2-standin: $(WEBVIEW2_BUILD)/CMakeCache.txt
	cmake --build $(WEBVIEW2_BUILD) -j4

test-webview2: webview2-standin
	$(PYTHON) $(ROOT)/tests/windows/run_webview2.py --build $(WEBVIEW2_BUILD) --standin $(WEBVIEW2_STANDIN)
TEST_TARGETS += test-webview2
