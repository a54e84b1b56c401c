# `make test-sanitize`: the host built again with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own, and its C++ test
# suites run under them: the unit tests, the page host in a real WebKitGTK
# view, CTest (core, platform, the fuzzers' seed corpora replayed once each).
# Any report fails the run. The default build is not touched.
SANITIZE_BUILD := $(BUILD)/sanitize
# Leaks: the core's tests and the corpus replays are checked for them; GTK,
# WebKit, GLib's type system and fontconfig keep process-long allocations that
# LeakSanitizer reports as leaks, so the suites that start them run without.
UBSAN_RUN := UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(ROOT)/fuzz/ubsan-suppressions.txt
SANITIZE_ENV := ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1 $(UBSAN_RUN)
SANITIZE_GUI_ENV := ASAN_OPTIONS=abort_on_error=1:detect_leaks=0 $(UBSAN_RUN)
# The CTest cases that start GLib's or GTK's services (desktop stores, the
# notification service, the desktops' components).
SANITIZE_GUI_TESTS := ^(desktops|ChooseDesktop\.|PlasmaScript\.|NotifyTest\.|WallpaperTest\.)

.PHONY: sanitize-build test-sanitize
$(SANITIZE_BUILD)/CMakeCache.txt: | $(BUILD)/.deps
	cmake -S $(ROOT) -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVARY_SANITIZE=ON \
	  -DSELVARY_WEB_TREE=$(WEB_OUT)

sanitize-build: web-tree $(SANITIZE_BUILD)/CMakeCache.txt
	nice cmake --build $(SANITIZE_BUILD) -j2

test-sanitize: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZE_GUI_ENV) ./selvary-app-tests
	cd $(SANITIZE_BUILD) && $(SANITIZE_GUI_ENV) ./selvary-instance-tests
	cd $(SANITIZE_BUILD) && $(SANITIZE_GUI_ENV) $(XVFB_RUN) ./selvary-webview-tests
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -E '$(SANITIZE_GUI_TESTS)'
	$(SANITIZE_GUI_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -R '$(SANITIZE_GUI_TESTS)'
