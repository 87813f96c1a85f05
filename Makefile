# Two entry points: `make run` and `make test`. Both install missing Debian packages first.
# `make bench` also builds and runs the benchmarks (BENCH_ARGS go to bench/run).
# `make fuzz` builds the fuzz targets with clang under the sanitizers in a folder of their
# own and runs each for FUZZ_SECONDS (FUZZ_ARGS go to tools/run-fuzz, e.g. --cpus 0-7).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
BENCH ?= OFF
BENCH_ARGS ?=
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_ARGS ?=

.PHONY: deps configure build run test bench fuzz clean

deps:
	bash tools/install-deps $(if $(filter ON,$(BENCH)),--bench)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDRAN_BUILD_BENCH=$(BENCH)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/entry/veldran

# The tests run in a temporary folder of their own, removed afterwards, so whatever a test
# leaves there never piles up in the system's. Others may pass through it (a test plays a
# second local user) but not list or change it.
test: build
	@private_tmp="$$(mktemp -d)" && chmod 711 "$$private_tmp" && trap 'rm -rf "$$private_tmp"' EXIT && \
	cd $(BUILD_DIR) && TMPDIR="$$private_tmp" QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench:
	$(MAKE) build BENCH=ON
	./bench/run --build-dir $(BUILD_DIR) $(BENCH_ARGS)

fuzz:
	bash tools/install-deps --fuzz
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELDRAN_FUZZ=ON
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_targets
	./tools/run-fuzz --build-dir $(FUZZ_BUILD_DIR) --seconds $(FUZZ_SECONDS) $(FUZZ_ARGS)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_BUILD_DIR)
