# The two commands of the quick start are `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_dbf_reader fuzz_export fuzz_import fuzz_document_splice fuzz_status_file fuzz_handle_argument
JOBS ?= $(shell nproc)

.PHONY: deps deps-run configure build build-run run test test-asan fuzz format check-format clean

deps:
	@./scripts/install-deps.sh

# Only what building and running the tool needs.
deps-run:
	@./scripts/install-deps.sh run

configure:
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The window, the converter and the simulated timetabler, and nothing of
# the tests, the benches or the Windows programs.
build-run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target lantrevo lantrevo-cli lantrevo-simulate

run: deps-run build-run
	@./scripts/run-sample.sh $(BUILD_DIR)

test: deps build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANTREVO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS on a copy of its seeds (clang only).
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DLANTREVO_FUZZ=ON -DLANTREVO_WINDOW=OFF -DLANTREVO_TESTS=OFF -DLANTREVO_WINDOWS_LAUNCHER=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS)
	@./tests/fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The sources as .clang-format has them: format rewrites, check-format only says.
format:
	@git ls-files '*.cpp' '*.h' '*.c' | grep -v '^tests/data/' | xargs clang-format -i

check-format:
	@./scripts/check-format.sh

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
