# The front door: `make run` plays, `make test` runs every test.
# Each target first installs whatever system package is missing.

.PHONY: run test build bench deps clean

build: deps-test
	cmake --preset dev
	cmake --build --preset dev

run: deps-run
	cmake --preset dev
	cmake --build --preset dev --target zelvora
	./build/dev/zelvora

test: deps-test
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev

deps-run:
	@sh tools/deps.sh run

deps-test:
	@sh tools/deps.sh test

clean:
	rm -rf build

# Benchmarks: an optimised build, figures as ratios against floors measured
# in the same run (see docs/performance.md).
bench: deps-test
	cmake --preset release
	cmake --build --preset release
	./build/release/bench/bench_engine
