# The front door: `make run` plays, `make test` runs every test.
# Each target first installs whatever system package is missing.

.PHONY: run display test build bench deps-run deps-test clean install package package-check

build: deps-test
	cmake --preset dev
	cmake --build --preset dev

run: display deps-run
	cmake --preset dev
	cmake --build --preset dev --target zelvora
	./build/dev/zelvora

# Without any display the game has nowhere to open its window: say so in one
# line, before building, instead of the toolkit's abort.
display:
	$(if $(strip $(DISPLAY)$(WAYLAND_DISPLAY)),,$(error no display to open \
	  the game's window on (DISPLAY is not set): run it on a desktop, or \
	  headless under Xvfb with `xvfb-run -a make run` (tools/screenshot.sh \
	  shows the window mid-game)))

# The suite twice: the plain Debug build, then the same tests built with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (any report
# fails the test that caused it).
test: deps-test
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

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

# Installing and packaging an optimised build. PREFIX defaults to /usr/local.
PREFIX ?= /usr/local
install: deps-run
	cmake --preset package
	cmake --build --preset package --target zelvora
	cmake --install build/package --prefix $(PREFIX)

package: deps-run
	cmake --preset package
	cmake --build --preset package --target zelvora
	cd build/package && cpack -G DEB

# Installs the package into a clean Debian 12 tree and starts the game there
# under Xvfb (slow: it downloads a minimal system once).
package-check: package
	sh tools/package-check.sh build/package
