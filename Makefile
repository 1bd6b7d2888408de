# make run  - install what is missing, build, start Korvel
# make test - install what is missing, build, run every test
BUILD_DIR ?= build
BRAND ?= korvel
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DKORVEL_BRAND=$(BRAND); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/make-tool-catalog $(BUILD_DIR)/tool-catalog
	KORVEL_TOOLS_CATALOG=$(abspath $(BUILD_DIR))/tool-catalog $(BUILD_DIR)/bin/korvel

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR)
