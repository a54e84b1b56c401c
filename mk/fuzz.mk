# `make fuzz`: coverage-guided fuzzers (libFuzzer, clang, with AddressSanitizer
# and UndefinedBehaviorSanitizer) for what the program reads from outside,
# built in a folder of their own and run one after another for FUZZ_SECONDS
# each (FUZZ_ONLY="server showing" picks some). New inputs that reach new code
# are kept in build/fuzz/corpus/<name>/ beside the seeds in fuzz/corpus/<name>/;
# a broken property or a sanitizer report stops that fuzzer, keeps the input
# as build/fuzz/crashes/<name>-crash-... and fails the run.
FUZZ_BUILD   := $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
FUZZERS      := server page-answer showing command-line desktop-entry kde-string sway-word
FUZZ_ONLY    ?= $(FUZZERS)
# Default for libFuzzer's options; a run of one input longer than this is a hang.
FUZZ_FLAGS   ?= -timeout=10 -rss_limit_mb=2048

.PHONY: fuzz fuzz-build
$(FUZZ_BUILD)/CMakeCache.txt: | $(BUILD)/.deps
	CC=clang CXX=clang++ cmake -S $(ROOT) -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVARY_FUZZ=ON \
	  -DSELVARY_WEB_TREE=$(WEB_OUT)

fuzz-build: web-tree $(FUZZ_BUILD)/CMakeCache.txt
	nice cmake --build $(FUZZ_BUILD) -j2 --target fuzzers

fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/crashes $(FUZZ_BUILD)/logs
	@failed=""; \
	for f in $(FUZZ_ONLY); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$f; \
	  dict=""; [ -f fuzz/$$f.dict ] && dict="-dict=fuzz/$$f.dict"; \
	  echo "=== fuzz-$$f for $(FUZZ_SECONDS) s (log: $(FUZZ_BUILD)/logs/$$f.log)"; \
	  if nice $(FUZZ_BUILD)/fuzz/fuzz-$$f -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) $$dict \
	       -artifact_prefix=$(FUZZ_BUILD)/crashes/$$f- $(FUZZ_BUILD)/corpus/$$f fuzz/corpus/$$f \
	       > $(FUZZ_BUILD)/logs/$$f.log 2>&1; then \
	    grep -E '^#[0-9]+[[:space:]]+DONE' $(FUZZ_BUILD)/logs/$$f.log | tail -1; \
	  else \
	    grep -E 'property broken|ERROR: |SUMMARY|runtime error|Test unit written' $(FUZZ_BUILD)/logs/$$f.log | head -5; \
	    failed="$$failed $$f"; \
	  fi; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: a property broke or a sanitizer reported in:$$failed" >&2; exit 1; fi
