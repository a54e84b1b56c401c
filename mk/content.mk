# The content of the page tree (data.js, photos/, img/ven-qr.jpg): the sample
# pack made by a deterministic generator, or with CONTENT_PACK=<folder> a real
# pack, checked and copied in. The checker validates either.
CONTENT_GEN := $(wildcard content/gen/*.mjs content/gen/*.py) web/src/card/palette.js
CONTENT_STAMP := $(BUILD)/.content

.PHONY: content check-content test-content

ifdef CONTENT_PACK
# Always copied (only changed files are written); the sample's stamp goes, so
# the sample is made again once CONTENT_PACK is no longer given.
content: | $(BUILD)/.deps
	@mkdir -p $(BUILD)
	@rm -f $(CONTENT_STAMP)
	flock $(BUILD)/.content.lock node content/install.mjs $(CONTENT_PACK) $(WEB_OUT)
CONTENT_CHECK_FLAGS :=
CONTENT_TESTS := tests/content/check.test.mjs
else
# The stamp keeps `make build` quiet while the generator is unchanged; the
# generator itself redraws only the pictures whose record or drawing changed.
# flock: several make runs may assemble the tree at once; one draws, the next
# finds everything in place.
$(CONTENT_STAMP): $(CONTENT_GEN) | $(BUILD)/.deps
	@mkdir -p $(BUILD)
	flock $(BUILD)/.content.lock node content/gen/main.mjs $(WEB_OUT)
	@touch $@
content: $(CONTENT_STAMP)
# the sample must also have the figures of the delivered collection
CONTENT_CHECK_FLAGS := --delivered
CONTENT_TESTS = $(shell find tests/content -name '*.test.mjs' | sort)
endif
BUILD_TARGETS += content
WEB_TREE_TARGETS += content

check-content: content
	node content/check.mjs $(CONTENT_CHECK_FLAGS) $(WEB_OUT)
TEST_TARGETS += check-content

test-content: content | $(BUILD)/.deps
	node --test --test-concurrency=1 $(CONTENT_TESTS)
TEST_TARGETS += test-content
