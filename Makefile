# Set-up, build, demo and tests on Debian 12. Run as root (or with sudo available) on a fresh machine.
BUILD ?= build
JOBS ?= 2
OUT ?= out
PACKAGES = build-essential cmake pkg-config ccache juce-modules-source libhwy-dev \
           libgtest-dev libgmock-dev libbenchmark-dev libflac-dev libvorbis-dev libogg-dev \
           lv2-dev sordi
SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build demo install install-content test bench clean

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

USER_PRESETS ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/Nuvara/Corvel/presets

install-content:
	$(SUDO) mkdir -p "$(CONTENT_DIR)/presets" "$(CONTENT_DIR)/midi"
	$(SUDO) cp -r resources/presets/. "$(CONTENT_DIR)/presets/"
	$(SUDO) rm -f "$(CONTENT_DIR)/presets/README.md"
	$(SUDO) cp -r resources/midi/. "$(CONTENT_DIR)/midi/"
	mkdir -p "$(USER_PRESETS)/MIDI Programs"
	cp -n resources/midi-programs/*.nvpreset "$(USER_PRESETS)/MIDI Programs/"
	@echo "installed the factory presets in $(CONTENT_DIR) and the example MIDI Programs bank in $(USER_PRESETS)"

demo: install install-content
	mkdir -p $(OUT)
	$(BUILD)/tools/corvel render resources/demo/input.wav $(OUT)/demo.wav

HOST_REPORT = $(BUILD)/tests/host/host-report.txt

test: build
	rm -f $(HOST_REPORT)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	@echo "== what the plug-ins showed in a host ==" && sort $(HOST_REPORT)

bench: configure
	cmake --build $(BUILD) -j$(JOBS) --target corvel_bench
	$(BUILD)/bench/corvel_bench

clean:
	rm -rf $(BUILD) $(OUT)
