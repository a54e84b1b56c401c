# The sample content pack (data.js, photos/, img/ven-qr.jpg) written into the
# page tree by a deterministic generator, and the checker that validates a pack.
# The stamp keeps `make build` quiet while the generator is unchanged; the
# generator itself redraws only the pictures whose record or drawing changed.
CONTENT_GEN := $(wildcard content/gen/*.mjs content/gen/*.py) web/src/card/palette.js
CONTENT_STAMP := $(BUILD)/.content

# flock: several make runs may assemble the tree at once; one draws, the next
# finds everything in place.
$(CONTENT_STAMP): $(CONTENT_GEN) | $(BUILD)/.deps
	@mkdir -p $(BUILD)
	flock $(BUILD)/.content.lock node content/gen/main.mjs $(WEB_OUT)
	@touch $@

.PHONY: content check-content test-content
content: $(CONTENT_STAMP)
BUILD_TARGETS += content
WEB_TREE_TARGETS += content

# The pack must hold every rule of the data file and, being the sample of the
# delivered collection, its figures as well.
check-content: content
	node content/check.mjs --delivered $(WEB_OUT)
TEST_TARGETS += check-content

test-content: content | $(BUILD)/.deps
	node --test --test-concurrency=1 $$(find tests/content -name '*.test.mjs' | sort)
TEST_TARGETS += test-content
