# The five page fonts, cut and joined from packaged sources (Debian
# fonts-sil-gentiumplus, npm @fontsource-variable) by tools/fonts/build.py.
# One stamp for all five: the script builds them together and checks each
# before it replaces the old file.
FONT_TOOLS   := $(wildcard tools/fonts/*.py)
FONT_OUT     := $(WEB_OUT)/fonts
FONT_STAMP   := $(BUILD)/.fonts
FONT_SOURCES := $(wildcard /usr/share/fonts/truetype/gentiumplus/GentiumBookPlus-*.ttf) \
                $(wildcard node_modules/@fontsource-variable/*/package.json)

$(FONT_STAMP): $(FONT_TOOLS) $(FONT_SOURCES) | $(BUILD)/.deps
	@mkdir -p $(FONT_OUT)
	$(PYTHON) tools/fonts/build.py $(FONT_OUT)
	@touch $@

.PHONY: fonts test-fonts
fonts: $(FONT_STAMP)
BUILD_TARGETS += fonts
WEB_TREE_TARGETS += fonts

# The built files against their sources and the style sheet, then (once the
# content pack is in the tree) against every text the page draws; then the
# checker's own tests.
test-fonts: fonts
	$(PYTHON) tools/fonts/check.py $(FONT_OUT) --css web/fonts.css \
	  $$([ -f $(WEB_OUT)/data.js ] && echo --data $(WEB_OUT)/data.js)
	$(PYTHON) -m unittest discover -s tests/fonts -p 'test_*.py'
TEST_TARGETS += test-fonts
