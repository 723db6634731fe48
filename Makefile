# The two commands of the README: `make demo` and `make test`.
# Both install missing Debian packages, configure once and build incrementally.
BUILD ?= build
JOBS  ?= $(shell nproc)
# The fuzz targets build apart, with clang: `make fuzz`, `make fuzz-run SECONDS=N`, `make fuzz-replay`.
FUZZ_BUILD ?= build-fuzz
SECONDS ?= 60

.PHONY: demo test deps build bench clean fuzz fuzz-deps fuzz-run fuzz-replay

deps:
	@./tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	./tools/demo.sh $(BUILD)

bench: build
	cmake --build $(BUILD) --target engine_bench
	$(BUILD)/bin/engine_bench

# clang and libFuzzer are installed only when the fuzz targets are asked for.
fuzz-deps:
	@./tools/install-deps.sh fuzz

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DSHEENOVA_FUZZ=ON -DSHEENOVA_GUI=OFF \
		-DSHEENOVA_BENCH=OFF

# Only the fuzz targets and the libraries they need.
fuzz: fuzz-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Each target for SECONDS seconds from its seeds in testdata/fuzz/; findings land in $(FUZZ_BUILD)/findings/.
fuzz-run: fuzz
	FUZZ_BUILD=$(FUZZ_BUILD) ./tools/fuzz.sh run $(SECONDS)

# Every seed and kept finding once, under the sanitizers (CI runs this).
fuzz-replay: fuzz
	FUZZ_BUILD=$(FUZZ_BUILD) ./tools/fuzz.sh replay

clean:
	rm -rf $(BUILD) build-asan $(FUZZ_BUILD)
