# The C++ host: configured once with CMake, built after the page tree is
# assembled (the tree is compiled into the program), tested with CTest.

$(BUILD)/CMakeCache.txt: | $(BUILD)/.deps
	cmake -S $(ROOT) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: host test-host
host: web-tree $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j2
BUILD_TARGETS += host

test-host: host
	ctest --test-dir $(BUILD) --output-on-failure
TEST_TARGETS += test-host
