# Kelvora: `make` builds the release executable build/Kelvora, `make run` sets up, builds and
# starts it, `make test` sets up, builds both builds and runs every check. The test build in
# build-test/ is the host with its test hooks (endpoint overrides, automation) and the host
# tests; every test runs against it, never against the release executable.
BUILD_DIR ?= build
# It carries the browser tests' tree web-test/ (the product's tree plus their probes).
TEST_BUILD_DIR ?= build-test
ASAN_BUILD_DIR ?= build-asan
JOBS ?= 2
# Build settings shared by the app build and the host build.
APP_VC ?= 188
HOST_SOURCES := $(shell git ls-files 'host/*.cpp' 'host/*.h' 2>/dev/null)
TIDY_SOURCES := $(filter host/src/%.cpp host/platform/%.cpp,$(HOST_SOURCES))
# The Node.js that `make setup` puts in .tools/ when the machine's own is missing or too old
# comes first for every node, npm and npx call (and for the tools npm starts).
export PATH := $(CURDIR)/.tools/node_modules/.bin:$(PATH)

.PHONY: all setup doctor web web-test host host-test-build host-tests-asan run test check format lint lint-full types unit host-tests window-tests e2e webkit bench clean

all: host

setup:
	scripts/install-deps.sh

# Runs every outside program the build, the checks and the app use on a tiny input; a missing or
# broken one stops the run, naming its Debian package.
doctor:
	scripts/doctor

web:
	KELVORA_APP_VC=$(APP_VC) npm run build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DappVC=$(APP_VC) \
		-DKELVORA_TEST_HOOKS=OFF -DKELVORA_TESTS=OFF

$(TEST_BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(TEST_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DappVC=$(APP_VC) \
		-DKELVORA_TEST_HOOKS=ON -DKELVORA_TESTS=ON -DKELVORA_WEB_DIR=$(CURDIR)/web-test \
		-DKELVORA_RELEASE_EXE=$(abspath $(BUILD_DIR))/Kelvora

host: web $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j$(JOBS)

web-test:
	KELVORA_APP_VC=$(APP_VC) npm run build:test

host-test-build: web-test $(TEST_BUILD_DIR)/CMakeCache.txt
	cmake --build $(TEST_BUILD_DIR) -j$(JOBS)

run: setup doctor all
	$(BUILD_DIR)/Kelvora

CHECK_STAGES := format lint types unit host-tests window-tests e2e webkit

# Each stage is timed; the times are printed at the end, and also when a stage fails.
test:
	@MAKE="$(MAKE)" scripts/stages.sh setup doctor all host-test-build $(CHECK_STAGES)
	@echo "make test: all checks passed"

check:
	@MAKE="$(MAKE)" scripts/stages.sh $(CHECK_STAGES)
	@echo "make check: all checks passed"

format:
	clang-format --dry-run -Werror $(HOST_SOURCES)
	npx prettier --check .

# clang-tidy checks the sources changed since they last passed (the record is kept in the test
# build's folder, so a fresh clone checks all of them); lint-full checks every one.
lint:
	scripts/tidy -p $(TEST_BUILD_DIR) -j $(JOBS) $(TIDY_SOURCES)
	npx eslint .

lint-full:
	scripts/tidy --full -p $(TEST_BUILD_DIR) -j $(JOBS) $(TIDY_SOURCES)
	npx eslint .

types:
	npx tsc --noEmit -p tsconfig.json

unit:
	npx vitest run

host-tests:
	ctest --test-dir $(TEST_BUILD_DIR) -L host --output-on-failure

# Each window test starts its own virtual display (scripts/with-display), so none is shared.
window-tests:
	KV_FRESH_DISPLAY=none scripts/isolated ctest --test-dir $(TEST_BUILD_DIR) -L window --output-on-failure

e2e:
	KELVORA_HOST=$(TEST_BUILD_DIR)/Kelvora scripts/isolated npx vitest run -c vitest.e2e.config.ts

# The app in WebKitGTK: WebKitWebDriver drives the test build's own window.
webkit:
	KELVORA_HOST=$(TEST_BUILD_DIR)/Kelvora scripts/isolated npx vitest run -c vitest.webkit.config.ts

# The host tests of background work (relay, updater, bridge, tasks) built with AddressSanitizer
# in their own folder: stopping tasks while a Drive call, a sign-in or an update check runs must
# leave nothing that touches freed memory. A separate build, so not part of `make test`.
ASAN_TARGETS := relay_test upd_test upd_check_child bridge_test
host-tests-asan: web
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DappVC=$(APP_VC) \
		-DKELVORA_ASAN=ON -DKELVORA_TEST_HOOKS=ON -DKELVORA_TESTS=ON
	cmake --build $(ASAN_BUILD_DIR) -j$(JOBS) --target $(ASAN_TARGETS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --test-dir $(ASAN_BUILD_DIR) \
		-R '^(relay\.|Upd|UpdateTask|Unzip|SafeName|PatchBundle|BindBridge|JsonString)' \
		--output-on-failure

# Prints figures only; never part of `make test`.
bench: all host-test-build
	scripts/isolated bench/run.sh $(BUILD_DIR)/Kelvora $(TEST_BUILD_DIR)/Kelvora

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(ASAN_BUILD_DIR) web web-test
