# The content server under a bounded load and hostile input (quick enough for
# every `make test`), and the program under faults and hostile bridge calls.
.PHONY: test-robust
test-robust: host
	$(PYTHON) tests/robust/test_server.py
TEST_TARGETS += test-robust
