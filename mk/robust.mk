# The content server under a bounded load and hostile input, and the bridge
# under hostile calls (quick enough for every `make test`); the program under
# faults in the refresh cycle.
.PHONY: test-robust
test-robust: host
	$(PYTHON) tests/robust/test_server.py
	$(PYTHON) tests/robust/test_bridge.py
	$(PYTHON) tests/robust/test_cycle.py
TEST_TARGETS += test-robust

# Slower: the real program under faults of its refresh cycle (several minutes,
# since recovery waits for the program's own minute tick). Run by hand.
.PHONY: soak
soak: host
	$(PYTHON) tests/robust/test_faults.py
