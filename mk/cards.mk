# Card pictures to look at and the card benchmark. The card tests themselves
# run with the other page tests (test-web).
DATE ?=

.PHONY: cards bench-cards
# One PNG per card style for the quote of a day: make cards [DATE=YYYY-MM-DD]
cards: deps web-tree
	node tools/cards/make.mjs $(DATE)

bench-cards: deps web-tree
	node tools/cards/bench.mjs
BENCH_TARGETS += bench-cards
