# make run       - install what is missing, build, start Korvel
# make test      - install what is missing, build, run every test
# make test-asan - every test program built under AddressSanitizer and
#                  UndefinedBehaviorSanitizer, in a build folder of its own,
#                  and every one but the road programs run there
# make test-asan-roads - the road programs alone, the same way
# make test-asan-only PROGRAMS=<pattern> - the sanitized programs the CTest
#                  pattern names, the same way
# make test-asan-all - every test program, the roads included, the same way
# make test-tsan - the engine tests of plain C++ threads under ThreadSanitizer
# make fuzz      - every fuzz target under libFuzzer, ASan and UBSan (clang, a
#                  build folder of its own), all at once, FUZZ_SECONDS each
# make package   - the release tarball and the Debian package in build/packages;
#                  VERSION=x.y.z names another version for a release of this
#                  build (a test release that updates an older one, say)
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
BENCH_DIR ?= build-bench
TOOLS_DIR ?= $(BUILD_DIR)/setup-tools
BRAND ?= korvel
JOBS ?= $(shell nproc)

# UBSan stops at its first report; its suppressions file names the reports
# that lie in system headers, LeakSanitizer's what Qt Quick and Chromium lose
# inside themselves. A sanitizer report ends the program with a failing exit
# code, not an abort: Qt Test's handler for the abort signal would attach a
# debugger or raise it again, and never end.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(abspath .ci/lsan.supp) \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(abspath .ci/ubsan.supp) \
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(abspath .ci/tsan.supp) \
	QTEST_DISABLE_STACK_DUMP=1 QT_QPA_PLATFORM=offscreen

.PHONY: all deps configure programs build run test package asan-configure asan-build test-asan test-asan-roads test-asan-only test-asan-all test-tsan bench clean

all: build

# The compiler cache stays in the user's cache folder between runs, sized to
# hold every build folder's objects (scripts/size-ccache).
deps:
	@scripts/install-deps
	@scripts/size-ccache

# Unity units cut a cold build's compile time by about a third; a source
# whose own helpers meet a neighbour's names stops the build before it is
# compiled together with them.
# A folder configured for another brand is refused (scripts/configure-build).
# The test folders' programs may start as any brand (KORVEL_TEST_BRAND), so
# one build drives every brand's roads; no installed program can.
configure: deps
	@scripts/configure-build $(BUILD_DIR) $(BRAND) -DKORVEL_UNITY_BUILD=ON -DKORVEL_OPTIMIZE_MEASURED=OFF \
		-DKORVEL_TEST_BRANDS=ON

# `make build` builds every program, the benchmarks too; `make test` and
# `make run` need none of these (no test runs one), and on 2 cores they cost
# about a tenth of a cold build: they build the default target alone.
programs: configure
	@tools/unity_clashes.py $(BUILD_DIR) || { echo "Keep the sources above out of unity units: cmake/unity_exclusions.cmake"; exit 1; }
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: programs
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# The local tool catalog offers every managed tool, deno included, so the
# first start installs them all and goes straight on.
run: programs
	@scripts/install-deno $(TOOLS_DIR)
	@KORVEL_DENO=$(abspath $(TOOLS_DIR))/deno scripts/make-tool-catalog $(BUILD_DIR)/tool-catalog
	KORVEL_TOOLS_CATALOG=$(abspath $(BUILD_DIR))/tool-catalog $(BUILD_DIR)/bin/korvel

# The other programs run first, then the roads side by side, each on a
# display of its own, waiting on its media and its display most of the time
# (a road keeps a quarter to three quarters of a processor busy). A road
# counts as four processors: below 8 jobs two run for each job, with no more
# than two parts of the kill table at once (kill_table.json): on 2 cores
# that took the roads from 1,389 s two at a time to 820-845 s, where four at
# a time with the kill table unbounded starved its database part. From 8
# jobs one runs for each job: on 15 cores the roads take 320 s that way,
# where three at a time beside the other programs took the whole suite about
# 16 minutes. One processor keeps one road at a time. Both halves always run.
ROAD_LABELS = roads|kill_anywhere
ROAD_JOBS = $(shell j=$(JOBS); if [ $$j -le 1 ]; then echo 4; elif [ $$j -lt 8 ]; then echo $$(( j * 8 )); else echo $$(( j * 4 )); fi)
KILL_TABLE = $(abspath tests/roads/kill_anywhere/kill_table.json)
test: programs
	cd $(BUILD_DIR) || exit 1; export QT_QPA_PLATFORM=offscreen; \
		ctest --output-on-failure -j $(JOBS) -LE '$(ROAD_LABELS)'; others=$$?; \
		ctest --output-on-failure -j $(ROAD_JOBS) --resource-spec-file $(KILL_TABLE) -L '$(ROAD_LABELS)'; roads=$$?; \
		exit $$(( others | roads ))

# CPack strips the programs; `make test` (label packaging) checks the files,
# the desktop metadata and lintian's view of the Debian package.
package: build
	cd $(BUILD_DIR) && $(if $(VERSION),KORVEL_PACKAGE_VERSION=$(VERSION)) cpack $(if $(VERSION),-D CPACK_PACKAGE_VERSION=$(VERSION))
	@ls -l $(BUILD_DIR)/packages/*.tar.gz $(BUILD_DIR)/packages/*.deb

# The sanitized folder compiles like the one `make test` builds (unity units,
# -Og) and holds no benchmarks; cmake/sanitizers.cmake says what keeps it
# near 14 GB. A cold build of every program took 18 minutes on 5 jobs of a
# busy machine (5,400 s of processor time); every program but the roads then
# runs in about 5 minutes on 5 jobs, the packaging check the longest of them
# (about 310 s): `make test-asan`. The road programs run sanitized too, side
# by side as in `make test`, with their bounds stretched
# (tests/roads/CMakeLists.txt): `make test-asan-roads`, where each road
# counts as four jobs. CI runs both at once (.ci/run).
asan-configure: deps
	@scripts/configure-build $(ASAN_DIR) $(BRAND) -DKORVEL_UNITY_BUILD=ON -DKORVEL_OPTIMIZE_MEASURED=OFF \
		-DKORVEL_SANITIZE=address,undefined -DKORVEL_TEST_BRANDS=ON
	@tools/unity_clashes.py $(ASAN_DIR) || { echo "Keep the sources above out of unity units: cmake/unity_exclusions.cmake"; exit 1; }

asan-build: asan-configure
	cmake --build $(ASAN_DIR) -j $(JOBS)

# Each run builds the sanitized folder first; CI builds it once and then
# runs the road programs beside the others, with SANITIZED_BUILD= so that
# no two builds of the folder run at once.
SANITIZED_BUILD ?= asan-build
test-asan: $(SANITIZED_BUILD)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest -LE '$(ROAD_LABELS)' --output-on-failure -j $(JOBS)

test-asan-roads: $(SANITIZED_BUILD)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest -L '$(ROAD_LABELS)' --output-on-failure -j $(JOBS)

# Some sanitized programs, named by a CTest pattern: what a CI run on a small
# machine has room for (.ci/run), or one program a developer follows.
#   make test-asan-only PROGRAMS='^(core_config|notes_road)$$'
test-asan-only: $(SANITIZED_BUILD)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest -R '$(PROGRAMS)' --output-on-failure -j $(JOBS)

test-asan-all: asan-build
	cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

test-tsan: deps
	@scripts/configure-build $(TSAN_DIR) $(BRAND) -DKORVEL_SANITIZE=thread
	cmake --build $(TSAN_DIR) -j $(JOBS) --target tst_engine_process tst_engine_download tst_engine_daemon
	cd $(TSAN_DIR) && $(SANITIZER_ENV) ctest -L plain_threads --output-on-failure -j $(JOBS)

# The corpora of the targets also run in `make test` (label fuzz_corpus);
# here they only seed the fuzzers. Any crash, hang or report fails the run
# and leaves its input in $(FUZZ_DIR)/fuzz-artifacts.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: deps
	@scripts/configure-build $(FUZZ_DIR) $(BRAND) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DKORVEL_SANITIZE=address,undefined -DKORVEL_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	$(SANITIZER_ENV) tests/fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Benchmarks measure in a folder of their own, where the areas they measure
# compile at -O2 (cmake/speed_critical.cmake).
bench: deps
	@scripts/configure-build $(BENCH_DIR) $(BRAND) -DKORVEL_UNITY_BUILD=ON
	@tools/unity_clashes.py $(BENCH_DIR)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target all benchmarks
	@for b in $(BENCH_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(BENCH_DIR)
