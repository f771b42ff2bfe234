# Kelvora: `make` builds build/Kelvora, `make run` sets up, builds and starts it,
# `make test` sets up, builds and runs every check.
BUILD_DIR ?= build
# The browser tests' host: the same program carrying the test tree web-test/.
TEST_BUILD_DIR ?= build-test
JOBS ?= 2
# Build settings shared by the app build and the host build.
APP_VC ?= 188
HOST_SOURCES := $(shell git ls-files 'host/*.cpp' 'host/*.h' 2>/dev/null)
TIDY_SOURCES := $(filter host/src/%.cpp host/platform/%.cpp,$(HOST_SOURCES))

.PHONY: all setup web web-test host host-test-build run test check format lint types unit host-tests window-tests e2e bench clean

all: host

setup:
	scripts/install-deps.sh

web:
	KELVORA_APP_VC=$(APP_VC) npm run build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DappVC=$(APP_VC)

host: web $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j$(JOBS)

web-test:
	KELVORA_APP_VC=$(APP_VC) npm run build:test

$(TEST_BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(TEST_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DappVC=$(APP_VC) \
		-DKELVORA_WEB_DIR=$(CURDIR)/web-test -DKELVORA_TESTS=OFF

host-test-build: web-test $(TEST_BUILD_DIR)/CMakeCache.txt
	cmake --build $(TEST_BUILD_DIR) -j$(JOBS) --target Kelvora

run: setup all
	$(BUILD_DIR)/Kelvora

test: setup all host-test-build
	$(MAKE) check

check: format lint types unit host-tests window-tests e2e
	@echo "make test: all checks passed"

format:
	clang-format --dry-run -Werror $(HOST_SOURCES)
	npx prettier --check .

lint:
	clang-tidy --quiet -p $(BUILD_DIR) $(TIDY_SOURCES)
	npx eslint .

types:
	npx tsc --noEmit -p tsconfig.json

unit:
	npx vitest run

host-tests:
	ctest --test-dir $(BUILD_DIR) -L host --output-on-failure

window-tests:
	scripts/isolated ctest --test-dir $(BUILD_DIR) -L window --output-on-failure

e2e:
	KELVORA_HOST=$(TEST_BUILD_DIR)/Kelvora scripts/isolated npx vitest run -c vitest.e2e.config.ts

# Prints figures only; never part of `make test`.
bench: all
	scripts/isolated bench/run.sh $(BUILD_DIR)/Kelvora

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) web web-test
