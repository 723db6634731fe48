# The two commands of the README: `make demo` and `make test` (and `make gallery`, `make screenshots`).
# Each installs the missing Debian packages its goal needs, configures once and builds incrementally.
BUILD ?= build
JOBS  ?= $(shell nproc)
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

# The fuzz targets build apart, with clang: `make fuzz`, `make fuzz-run SECONDS=N`, `make fuzz-replay`.
FUZZ_BUILD ?= build-fuzz
SECONDS ?= 60

.PHONY: demo test gallery screenshots deps build configure bench clean fuzz fuzz-deps fuzz-run fuzz-replay install-demo install-gegl deb

# A fresh build folder for the demo has no tests, benchmarks or Qt parts; a folder configured for more
# is used as it is.
demo:
	@./tools/install-deps.sh demo
	@[ -f $(BUILD)/build.ninja ] || \
	    $(CONFIGURE) -DSHEENOVA_TESTS=OFF -DSHEENOVA_BENCH=OFF -DSHEENOVA_GUI=OFF
	cmake --build $(BUILD) -j $(JOBS) --target demo_parts
	./tools/demo.sh $(BUILD)

# The setup program installs the product into the sandbox out/install-demo (nothing outside it is touched).
install-demo:
	@./tools/install-deps.sh demo
	@[ -f $(BUILD)/build.ninja ] || \
	    $(CONFIGURE) -DSHEENOVA_TESTS=OFF -DSHEENOVA_BENCH=OFF -DSHEENOVA_GUI=OFF
	cmake --build $(BUILD) -j $(JOBS) --target installer_package
	./tools/install-demo.sh $(BUILD)

# The GEGL operation "sheenova:shader" for this user: a link in GEGL's own plug-in folder to the module
# built here, which runs the filter module beside it (so the build folder must stay).
GEGL_USER_DIR = $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/gegl-0.4/plug-ins
install-gegl:
	@./tools/install-deps.sh deb
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	    $(CONFIGURE) -DSHEENOVA_TESTS=OFF -DSHEENOVA_BENCH=OFF -DSHEENOVA_GUI=ON; \
	elif grep -q '^SHEENOVA_GUI:BOOL=OFF' $(BUILD)/CMakeCache.txt; then \
	    cmake -S . -B $(BUILD) -DSHEENOVA_GUI=ON; fi
	cmake --build $(BUILD) -j $(JOBS) --target sheenova_gegl shipped_content
	mkdir -p "$(GEGL_USER_DIR)"
	ln -sf "$(CURDIR)/$(BUILD)/bin/sheenova-shader.so" "$(GEGL_USER_DIR)/sheenova-shader.so"
	@echo "sheenova:shader is in $(GEGL_USER_DIR): try  gegl in.png -o out.png -- sheenova:shader style=Gold"

# The Debian package $(BUILD)/deb/sheenova-shader_<version>_amd64.deb, checked with lintian. The module
# needs the editor: a folder configured without the Qt parts is configured again with them.
deb:
	@./tools/install-deps.sh deb
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	    $(CONFIGURE) -DSHEENOVA_TESTS=OFF -DSHEENOVA_BENCH=OFF -DSHEENOVA_GUI=ON; \
	elif grep -q '^SHEENOVA_GUI:BOOL=OFF' $(BUILD)/CMakeCache.txt; then \
	    cmake -S . -B $(BUILD) -DSHEENOVA_GUI=ON; fi
	cmake --build $(BUILD) -j $(JOBS) --target deb_parts
	cd $(BUILD) && cpack -G DEB -B deb
	lintian --info $(BUILD)/deb/sheenova-shader_*_amd64.deb

deps:
	@./tools/install-deps.sh all

# Everything: configured again only when the folder was made for the demo.
configure:
	@if [ ! -f $(BUILD)/build.ninja ] || grep -q '^SHEENOVA_\(TESTS\|GUI\|BENCH\):BOOL=OFF' $(BUILD)/CMakeCache.txt; \
	then $(CONFIGURE) -DSHEENOVA_TESTS=ON -DSHEENOVA_BENCH=ON -DSHEENOVA_GUI=ON; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test:
	@./tools/install-deps.sh test
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The benchmarks need no tests: a fresh folder is made without them.
bench:
	@./tools/install-deps.sh bench
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	    $(CONFIGURE) -DSHEENOVA_TESTS=OFF -DSHEENOVA_GUI=OFF -DSHEENOVA_BENCH=ON; \
	elif grep -q '^SHEENOVA_BENCH:BOOL=OFF' $(BUILD)/CMakeCache.txt; then \
	    cmake -S . -B $(BUILD) -DSHEENOVA_BENCH=ON; fi
	cmake --build $(BUILD) --target engine_bench
	$(BUILD)/bin/engine_bench

# Pictures of the editor's controls and windows and of the setup and removal wizards' pages, rendered
# offscreen into out/screenshots.
screenshots: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/editor_screenshots out/screenshots $(CURDIR)/$(BUILD)/bin
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/installer_screenshots out/screenshots
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/uninstaller_screenshots out/screenshots

gallery: build
	./tools/gallery.sh $(BUILD)

# clang and libFuzzer are installed only when the fuzz targets are asked for.
fuzz-deps:
	@./tools/install-deps.sh fuzz

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DSHEENOVA_FUZZ=ON -DSHEENOVA_GUI=OFF \
		-DSHEENOVA_BENCH=OFF -DSHEENOVA_TESTS=OFF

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
	rm -rf $(BUILD) build-asan build-tsan $(FUZZ_BUILD)
