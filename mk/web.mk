# The page: index.html, fonts.css and the bundled application script.
WEB_SRC := $(shell find web/src -name '*.js' 2>/dev/null)

$(WEB_OUT)/app.js: $(WEB_SRC) | $(BUILD)/.deps
	@mkdir -p $(@D)
	$(NODE_BIN)/esbuild web/src/main.js --bundle --format=iife --target=es2020 --charset=utf8 --log-level=warning --outfile=$@

$(WEB_OUT)/index.html $(WEB_OUT)/fonts.css: $(WEB_OUT)/%: web/%
	@mkdir -p $(@D)
	cp $< $@

.PHONY: web-page test-web
web-page: $(WEB_OUT)/app.js $(WEB_OUT)/index.html $(WEB_OUT)/fonts.css
BUILD_TARGETS += web-page
WEB_TREE_TARGETS += web-page

# Page logic and drawing: node's test runner; the drawing tests start headless Chromium.
test-web: | $(BUILD)/.deps
	node --test --test-concurrency=1 $$(find tests/web -name '*.test.mjs' | sort)
TEST_TARGETS += test-web
