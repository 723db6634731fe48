# The commands of the README: `make demo`, `make test` and `make gallery`.
# Both install missing Debian packages, configure once and build incrementally.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: demo test gallery deps build bench clean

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

gallery: build
	./tools/gallery.sh $(BUILD)

bench: build
	cmake --build $(BUILD) --target engine_bench
	$(BUILD)/bin/engine_bench

clean:
	rm -rf $(BUILD) build-asan
