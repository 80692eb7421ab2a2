# Set-up, build, demo and tests on Debian 12. Run as root (or with sudo available) on a fresh machine.
BUILD ?= build
JOBS ?= 2
OUT ?= out
PACKAGES = build-essential cmake pkg-config ccache juce-modules-source libhwy-dev \
           libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev libflac-dev libvorbis-dev libogg-dev libexpat1-dev \
           lv2-dev lilv-utils lintian sordi clang-14 libclang-rt-14-dev llvm-14 libfuzzer-14-dev \
           ardour xvfb openbox jalv jackd2 x11-utils xdotool imagemagick python3 clang-format stress-ng
SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build demo install uninstall install-content deb check test asan-build test-asan test-tsan fuzz bench clean \
        screenshots format format-check test-loaded test-normal

# Fresh clones at any path share the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The test targets' precompiled headers: without these, ccache would not take their files from the cache.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

# Sanitizer variants build only the test binaries (and the fuzzers), in their own folders.
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
SANITIZED = -DCMAKE_BUILD_TYPE=Release -DCORVEL_BUILD_BENCH=OFF
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
FUZZ_TARGETS = $(shell awk '!/^#/ && NF { print $$1 }' fuzz/targets.txt)
# A fixed seed and count, so that a run from the committed corpus retraces the same inputs; the time caps a slow machine.
FUZZ_RUNS ?= 20000
FUZZ_SECONDS ?= 60
FUZZ_SEED ?= 1

# Factory presets go to the system data folder (the first of XDG_DATA_DIRS holding Nuvara/Corvel, else /usr/local/share).
CONTENT_DIR ?= $(shell for d in $$(echo "$${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" | tr ':' ' '); do \
	[ -d "$$d/Nuvara/Corvel" ] && { echo "$$d/Nuvara/Corvel"; exit; }; done; echo /usr/local/share/Nuvara/Corvel)

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "installing:" $$missing; \
		$(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j$(JOBS)

install: configure install-content
	cmake --build $(BUILD) -j$(JOBS) --target Corvel_VST3 Corvel_LV2 Corvel_Standalone corvel
	mkdir -p $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf $(HOME)/.vst3/Corvel.vst3 $(HOME)/.lv2/Corvel.lv2
	cp -r $(BUILD)/Corvel_artefacts/Release/VST3/Corvel.vst3 $(HOME)/.vst3/
	cp -r $(BUILD)/Corvel_artefacts/Release/LV2/Corvel.lv2 $(HOME)/.lv2/
	@echo "installed $(HOME)/.vst3/Corvel.vst3 and $(HOME)/.lv2/Corvel.lv2"
	@# Hosts given two copies may load either, or the plug-in from one and its editor from the other.
	@for other in /usr/lib/vst3/Corvel.vst3 /usr/lib/lv2/Corvel.lv2 /usr/local/lib/vst3/Corvel.vst3 /usr/local/lib/lv2/Corvel.lv2; do \
		[ ! -e "$$other" ] || echo "warning: $$other is a second copy of Corvel (the package's?); keep one: 'apt remove corvel', or 'make uninstall' to remove this one"; \
	done

uninstall:
	rm -rf $(HOME)/.vst3/Corvel.vst3 $(HOME)/.lv2/Corvel.lv2
	@echo "removed $(HOME)/.vst3/Corvel.vst3 and $(HOME)/.lv2/Corvel.lv2 (the factory content and your presets stay)"

# The Debian package: corvel_<version>_amd64.deb in $(BUILD), for `apt install ./corvel_*.deb`.
deb: configure
	cmake --build $(BUILD) -j$(JOBS) --target Corvel_VST3 Corvel_LV2 Corvel_Standalone corvel corvel_package_docs
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/corvel_*_amd64.deb

USER_PRESETS ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/Nuvara/Corvel/presets

install-content:
	$(SUDO) cmake -DSOURCE_DIR="$(CURDIR)" -DCONTENT_DIR="$(CONTENT_DIR)" -P cmake/InstallContent.cmake
	mkdir -p "$(USER_PRESETS)/MIDI Programs"
	cp -n resources/midi-programs/*.nvpreset "$(USER_PRESETS)/MIDI Programs/"
	@echo "installed the factory presets, MIDI presets and curves in $(CONTENT_DIR) and the example MIDI Programs bank in $(USER_PRESETS)"

demo: install install-content
	mkdir -p $(OUT)
	$(BUILD)/tools/corvel render resources/demo/input.wav $(OUT)/demo.wav

# The editor in both themes at its smallest, default and largest sizes, for a look before a change lands.
screenshots: configure
	cmake --build $(BUILD) -j$(JOBS) --target corvel_screenshots
	tests/host/with-xvfb.sh $(BUILD)/tools/corvel_screenshots docs/screenshots
	cmake --build $(BUILD) -j$(JOBS) --target corvel
	python3 tests/manual/check_manual.py docs/manual.md $(BUILD)/tools/corvel . --write docs/manual

HOST_REPORT = $(BUILD)/tests/host/host-report.txt

# Every C++ source in the repository, in the one style .clang-format describes.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	clang-format -i $(FORMAT_FILES)

format-check: deps
	@clang-format --dry-run --Werror $(FORMAT_FILES) && echo "format: $(words $(FORMAT_FILES)) files as .clang-format describes"

# The fast loop while working: the format, then the unit, tool and GUI tests side by side. The hosts, the package,
# Ardour, the manual, the sanitizers and the fuzzers are left to `make test`.
CHECK_TARGETS = corvel_tests corvel_gui_tests corvel_tool_tests corvel corvel_fuzz_replay
check: configure format-check
	cmake --build $(BUILD) -j$(JOBS) --target $(CHECK_TARGETS)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L '^(unit|tool|gui)$$'

# The whole suite in stages, in this order: the formatting; every CTest test; the unit, GUI and tool tests and the fuzz
# replays under AddressSanitizer + UndefinedBehaviorSanitizer with leak checks; the unit tests under ThreadSanitizer;
# every fuzzer for FUZZ_SECONDS. A failing stage does not stop the later ones: the end says which passed and which
# failed, and the run fails if any did.
test: build
	@rm -f $(HOST_REPORT); passed=; failed=; \
	stage() { name=$$1; shift; echo "== stage $$name"; \
		if "$$@"; then passed="$$passed $$name"; else failed="$$failed $$name"; echo "== stage $$name FAILED"; fi; }; \
	stage format $(MAKE) --no-print-directory format-check; \
	stage normal $(MAKE) --no-print-directory test-normal; \
	stage asan $(MAKE) --no-print-directory test-asan; \
	stage tsan $(MAKE) --no-print-directory test-tsan; \
	stage fuzz $(MAKE) --no-print-directory fuzz; \
	echo "== stages passed:$${passed:- none}"; echo "== stages failed:$${failed:- none}"; [ -z "$$failed" ]

test-normal: build
	@status=0; (cd $(BUILD) && ctest --output-on-failure -j$(JOBS)) || status=$$?; \
	echo "== what the plug-ins showed in a host ==" && sort $(HOST_REPORT) 2>/dev/null; exit $$status

asan-build: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(ASAN_BUILD) $(SANITIZED) -DCORVEL_SANITIZE=address,undefined -DCORVEL_FUZZ=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target corvel_tests corvel_gui_tests corvel_tool_tests corvel corvel_fuzz_replay corvel_fuzzers

test-asan: asan-build
	$(ASAN_ENV) $(ASAN_BUILD)/tests/corvel_tests
	$(ASAN_ENV) tests/host/with-xvfb.sh $(ASAN_BUILD)/tests/corvel_gui_tests
	$(ASAN_ENV) $(ASAN_BUILD)/tests/tool/corvel_tool_tests
	$(ASAN_ENV) $(ASAN_BUILD)/fuzz/corvel_fuzz_replay

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(SANITIZED) -DCORVEL_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target corvel_tests
	$(TSAN_ENV) $(TSAN_BUILD)/tests/corvel_tests

# The suite on a busy machine, as users' and CI machines are: the normal suite (the GUI and host tests among it) and
# the GUI tests under AddressSanitizer, LOADED_RUNS times in a row, while stress-ng keeps every core busy and another
# X server's window manager follows a window resized in a loop. Stops at the first failure.
test-loaded: build asan-build
	@stress-ng --cpu $(JOBS) --quiet & load=$$!; tests/host/with-xvfb.sh tests/host/busy-desktop.sh & desktop=$$!; \
	trap "kill $$load $$desktop" EXIT; \
	for i in $$(seq $(LOADED_RUNS)); do \
		echo "== loaded run $$i of $(LOADED_RUNS): normal suite"; \
		(cd $(BUILD) && ctest --output-on-failure -j$(JOBS)) || exit 1; \
		echo "== loaded run $$i of $(LOADED_RUNS): GUI tests under AddressSanitizer"; \
		$(ASAN_ENV) tests/host/with-xvfb.sh $(ASAN_BUILD)/tests/corvel_gui_tests || exit 1; \
	done

# New inputs go to a scratch corpus in the build folder; a crash leaves its input in $(ASAN_BUILD)/fuzz-crashes/:
# mend the fault, then commit the input to fuzz/regressions/<target>/, which the normal test run replays.
fuzz: asan-build
	@mkdir -p $(ASAN_BUILD)/fuzz-crashes
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(ASAN_BUILD)/fuzz-corpus/$$t; \
		dirs="$(ASAN_BUILD)/fuzz-corpus/$$t fuzz/corpus/$$t"; \
		[ -d fuzz/regressions/$$t ] && dirs="$$dirs fuzz/regressions/$$t"; \
		echo "fuzzing $$t: $(FUZZ_RUNS) inputs, at most $(FUZZ_SECONDS) s"; \
		$(ASAN_ENV) $(ASAN_BUILD)/fuzz/fuzz_$$t -runs=$(FUZZ_RUNS) -max_total_time=$(FUZZ_SECONDS) -seed=$(FUZZ_SEED) -timeout=10 -rss_limit_mb=3072 \
			-print_final_stats=1 -artifact_prefix=$(ASAN_BUILD)/fuzz-crashes/$$t- $$dirs \
			> $(ASAN_BUILD)/fuzz-$$t.log 2>&1 \
			|| { tail -n 60 $(ASAN_BUILD)/fuzz-$$t.log; exit 1; }; \
		grep -E "^(Done|stat::number_of_executed_units|stat::new_units_added)" $(ASAN_BUILD)/fuzz-$$t.log; \
	done

bench: configure
	cmake --build $(BUILD) -j$(JOBS) --target corvel_bench corvel_editor_bench
	$(BUILD)/bench/corvel_bench
	tests/host/with-xvfb.sh $(BUILD)/bench/corvel_editor_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(OUT)
