# The web view on WebView2 and its stand-in runtime, cross-compiled with
# MinGW-w64 in a build of their own and tested under Wine against a real
# headless Chromium. make windows builds the stand-in through it.

WEBVIEW2_BUILD := $(BUILD)/windows-webview2
WEBVIEW2_STANDIN := $(BUILD)/windows/webview2-standin

.PHONY: webview2-standin test-webview2
$(WEBVIEW2_BUILD)/CMakeCache.txt: cmake/mingw-w64-x86_64.cmake | $(BUILD)/.deps
	cmake -S $(ROOT)/tests/windows/webview2 -B $(WEBVIEW2_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake \
	  -DSELVARY_STANDIN_DIR=$(WEBVIEW2_STANDIN)

# build/windows/webview2-standin/EBWebView/x64/EmbeddedBrowserWebView.dll
webview2-standin: $(WEBVIEW2_BUILD)/CMakeCache.txt
	cmake --build $(WEBVIEW2_BUILD) --target webview2_standin -j4

test-webview2: web-tree $(WEBVIEW2_BUILD)/CMakeCache.txt
	cmake --build $(WEBVIEW2_BUILD) -j4
	$(PYTHON) $(ROOT)/tests/windows/run_webview2.py --build $(WEBVIEW2_BUILD) --standin $(WEBVIEW2_STANDIN) \
	  --web $(WEB_OUT)
TEST_TARGETS += test-webview2
