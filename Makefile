# The commands of the README: `make demo`, `make test` and `make gallery`.
# Both install missing Debian packages, configure once and build incrementally.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: demo test gallery deps build bench clean screenshots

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

# Pictures of the editor's controls and windows, rendered offscreen into out/screenshots.
screenshots: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/editor_screenshots out/screenshots $(CURDIR)/$(BUILD)/bin

clean:
	rm -rf $(BUILD) build-asan
