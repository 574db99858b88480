# Quick start: `make run` builds and runs the default model; `make test`
# builds and runs every test, in the optimised and the sanitizer builds.
JOBS ?= $(shell nproc)

.PHONY: all deps build sanitize run test test-release test-sanitize bench clean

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

run: build
	./build/release/bin/brimlow simulate

test: test-release test-sanitize

test-release: build
	ctest --preset release -j $(JOBS)

test-sanitize: sanitize
	ctest --preset sanitize -j $(JOBS)

bench: build
	./build/release/bin/brimlow_bench

clean:
	rm -rf build
