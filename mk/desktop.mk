# The desktop program: run it, preview today's wallpaper, and its tests (unit
# tests of its logic, the page host in a real WebKitGTK view, and the real
# program end to end under Xvfb with its own session bus).

SELVARY        := $(BUILD)/selvary
SELVARY_RENDER := $(BUILD)/selvary-render
XVFB_RUN       := xvfb-run -a -s "-screen 0 1920x1080x24"

.PHONY: run preview test-app test-e2e

# Builds and starts Selvary. In a desktop session it installs itself and puts
# today's quote on the desktop; without one it runs in a private Xvfb session
# (own bus and folders under build/run), waits for the first wallpaper, tells
# where it is, and stops.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(SELVARY) && echo "Selvary runs in the background from its installed copy; see its tray icon."; \
	else \
	  $(PYTHON) tests/e2e/run_headless.py $(SELVARY) $(BUILD)/run; \
	fi

# The current week (Monday to Sunday) at the screen's size (1920x1080 without a
# display), one JPEG a day in build/preview/. The week is counted in India
# Standard Time, like the program's own day.
PREVIEW_MONDAY = $(shell TZ=IST-5:30 date -d "$$(( $$(TZ=IST-5:30 date +%u) - 1 )) days ago" +%F)
preview: build
	@mkdir -p $(BUILD)/preview
	@if [ -n "$$DISPLAY" ]; then \
	  size=$$(xrandr --current 2>/dev/null | awk '/\*/ {print $$1; exit}'); \
	  $(SELVARY_RENDER) --date $(PREVIEW_MONDAY) --days 7 --size $${size:-1920x1080} -o $(BUILD)/preview; \
	else \
	  $(XVFB_RUN) $(SELVARY_RENDER) --date $(PREVIEW_MONDAY) --days 7 --size 1920x1080 -o $(BUILD)/preview; \
	fi
	@echo "the week's wallpapers are in $(BUILD)/preview/"

test-app: host
	$(BUILD)/selvary-app-tests
	$(BUILD)/selvary-instance-tests
	$(XVFB_RUN) $(BUILD)/selvary-webview-tests
TEST_TARGETS += test-app

test-e2e: host
	$(PYTHON) tests/e2e/run.py
TEST_TARGETS += test-e2e
