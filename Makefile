# Two set-up commands: `make test` (install, configure, build, run every test under the
# sanitizers) and `make run` (install, build optimised, start the game).
JOBS ?= $(shell nproc)
CLANG := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
TEST_DIR := build/test
RELEASE_DIR := build/release

.PHONY: deps test run bench configure-test configure-release

deps:
	./tools/install-deps.sh

configure-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja $(CLANG) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
	  "-DCMAKE_C_FLAGS_DEBUG=-g -O1" -DCC_SANITIZE=ON -DCC_FUZZ=ON -DCC_BUILD_TESTS=ON

test: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

configure-release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja $(CLANG) -DCMAKE_BUILD_TYPE=Release -DCC_BUILD_TESTS=OFF -DCC_BUILD_BENCH=ON

# Opens a window when a display exists; otherwise runs headless and writes screenshots to the path it
# prints. CC_MAX_FRAMES=n ends the run after n frames.
run: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target drawguess
	$(RELEASE_DIR)/proj.linux/drawguess

bench: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b" || true; done
