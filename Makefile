# The commands a person types. Each area of the project adds its own targets in
# mk/*.mk and lists them in BUILD_TARGETS / TEST_TARGETS.
SHELL := /bin/bash
.DEFAULT_GOAL := build

ROOT    := $(CURDIR)
BUILD   := $(ROOT)/build
WEB_OUT := $(BUILD)/web
NODE_BIN := $(ROOT)/node_modules/.bin
PYTHON  := /usr/bin/python3

# Scratch folders of the build and the tests (compilers, test homes, browser
# profiles, Wine's temporary files) go here, out of sticky shared folders
# such as /tmp, whose names anyone may take first.
SCRATCH := $(BUILD)/tmp
export TMPDIR := $(SCRATCH)
$(shell mkdir -p $(SCRATCH))

BUILD_TARGETS :=
TEST_TARGETS  :=
BENCH_TARGETS :=
# Targets that together assemble the served page tree build/web (the host embeds it).
WEB_TREE_TARGETS :=

.PHONY: deps build test bench clean
include $(sort $(wildcard mk/*.mk))

.PHONY: web-tree
web-tree: $(WEB_TREE_TARGETS)

# Installs missing Debian and npm packages; a stamp keeps it quick when nothing changed.
deps: $(BUILD)/.deps
$(BUILD)/.deps: tools/deps.sh deps/apt.txt package.json package-lock.json
	@mkdir -p $(BUILD)
	tools/deps.sh
	@touch $@

build: deps $(BUILD_TARGETS)

test: build
	@set -e; failed=""; \
	for t in $(TEST_TARGETS); do \
	  echo "=== $$t"; \
	  $(MAKE) --no-print-directory $$t || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "FAILED:$$failed"; exit 1; fi; \
	echo "all test suites passed"

bench: build $(BENCH_TARGETS)

clean:
	rm -rf $(BUILD)
