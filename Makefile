# Two entry points: `make run` and `make test`. Both install missing Debian packages first.
# `make bench` also builds and runs the benchmarks (BENCH_ARGS go to bench/run).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
BENCH ?= OFF
BENCH_ARGS ?=

.PHONY: deps configure build run test bench clean

deps:
	bash tools/install-deps $(if $(filter ON,$(BENCH)),--bench)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDRAN_BUILD_BENCH=$(BENCH)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/entry/veldran

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench:
	$(MAKE) build BENCH=ON
	./bench/run --build-dir $(BUILD_DIR) $(BENCH_ARGS)

clean:
	rm -rf $(BUILD_DIR)
