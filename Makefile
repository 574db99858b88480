# Quick start: `make run` builds and runs the default model; `make test`
# builds and runs every test, in the optimised and the sanitizer builds,
# and a short deterministic run of every fuzz target. `make fuzz` runs each
# fuzz target for FUZZ_SECONDS seconds (default 60); new inputs go to
# FUZZ_SCRATCH (default /tmp/brimlow-fuzz), outside the repository.
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 60
FUZZ_TARGETS = command_road block_road struct_text snapshot_file model_file records fmu_state

.PHONY: all deps build sanitize fuzzers run test test-release test-sanitize test-fuzz fuzz bench install-python clean

all: build

# Missing Debian packages are installed first (as root), so both quick-start
# commands work on a fresh machine.
deps:
	@bash .ci/deps

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

sanitize: deps
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)

fuzzers: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

run: build
	./build/release/bin/brimlow simulate

test: test-release test-sanitize test-fuzz

test-release: build
	ctest --preset release -j $(JOBS)

test-sanitize: sanitize
	ctest --preset sanitize -j $(JOBS)

# The fuzz smoke: every target with a fixed seed and a fixed number of runs.
test-fuzz: fuzzers
	ctest --preset fuzz -j $(JOBS)

fuzz: fuzzers
	bash fuzz/make_seeds.sh build/fuzz/bin/brimlow_fuzz_seeds build/fuzz/fuzz/seeds
	@for t in $(FUZZ_TARGETS); do \
	  bash fuzz/run.sh campaign $$t build/fuzz/bin/fuzz_$$t build/fuzz/fuzz/seeds $(FUZZ_SECONDS) || exit 1; \
	done

# The benchmarks run on one core (the last this make may use, or BENCH_CORE),
# so that a shared machine moves them less; the programs brimlow_bench starts
# (a decode, a pipe of two blocks) run on every core, as a user runs them.
# The C++ suites take medians of five repetitions and end with the ratio
# table. BENCH_ARGS go to brimlow_bench (--benchmark_filter=..., --benchmark_repetitions=...).
BENCH_CORE ?= $(shell taskset -pc $$$$ 2>/dev/null | sed 's/.*[-,: ]//')
BENCH_PIN = $(if $(BENCH_CORE),taskset -c $(BENCH_CORE))

bench: build
	PYTHONPATH=build/release/python $(BENCH_PIN) /usr/bin/python3 bench/python_bench.py
	BENCH_CORE=$(BENCH_CORE) ./build/release/bin/brimlow_bench $(BENCH_ARGS)

# The Python package for Debian's Python, in its site folder for local
# packages (/usr/local/lib/python3.X/dist-packages).
install-python: build
	cmake --install build/release --component python

clean:
	rm -rf build
