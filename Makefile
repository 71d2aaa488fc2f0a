# The front door: `make run` plays, `make test` runs every test.
# Each target first installs whatever system package is missing.

# deps-run, deps-test, deps-windows, …: the packages one target needs, as
# tools/deps.sh lists them.
DEPS = deps-run deps-test deps-package deps-bench deps-fuzz deps-soak \
  deps-windows deps-windows-test deps-web deps-web-test deps-dist

.PHONY: run display test build bench clean fuzz fuzz-merge soak install \
  package package-check fresh-check format-check format windows windows-test \
  web web-run web-test fresh-check-web bench-web dist reproducible-check \
  docs-check $(DEPS)

build: deps-test
	cmake --preset dev
	cmake --build --preset dev

# The program alone, optimised, without the tests.
run: display deps-run
	cmake --preset run
	cmake --build --preset run
	./build/run/zelvora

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
test: deps-test format-check docs-check
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# Every C++ file as the tree's .clang-format lays it out: a lint that stops
# `make test` before it builds. `make format` formats them all.
# clang-format's layout changes from one major version to the next, so the
# check runs only with the versions the whole tree is proven to agree with:
# Debian 12's and Debian 13's. Any other version says so in one line and
# lets `make test` go on, since a file nobody touched must not fail there.
CXX_FILES = $(shell find main.cpp engine platform ui tests bench fuzz tools \
  -name '*.cpp' -o -name '*.h')
FORMAT_VERSIONS = 14 19
format-check: deps-test
	@v=$$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p'); \
	case " $(FORMAT_VERSIONS) " in *" $$v "*) ;; *) echo "format-check:" \
	  "not checked: the layout is proven with clang-format $(FORMAT_VERSIONS) alone," \
	  "and this is clang-format $${v:-of an unknown version}"; exit 0 ;; esac; \
	clang-format --dry-run -Werror $(CXX_FILES) || { echo "format-check:" \
	  "the files above differ from .clang-format; run make format"; exit 1; }

format:
	clang-format -i $(CXX_FILES)

# README.md and docs/*.md against the tree: every link, image and heading
# anchor resolves, every make target they name is one, every path of the
# tree they name exists (tools/docs-check.py says how each is found).
docs-check: deps-test
	@python3 tools/docs-check.py

$(DEPS): deps-%:
	@sh tools/deps.sh $*

clean:
	rm -rf build

# Benchmarks: an optimised build; the engine's hot paths as plain timings,
# then what a player feels (key to screen, the clock, CPU, start-up and
# memory) against bare Qt in the same run, then the same in the browser
# (`make bench-web` alone: the download, the first frame, key to screen, the
# clock and the memory of the page against a bare page that the same
# emscripten builds, in Debian's headless Chromium).
# See docs/performance.md.
bench: deps-bench
	cmake --preset release
	cmake --build --preset release
	./build/release/bench/bench_engine
	./build/release/bench/bench_window
	$(MAKE) bench-web

bench-web: deps-web-test
	cmake --preset web-bench
	cmake --build --preset web-bench
	cd bench/web && npm ci --no-audit --no-fund
	node bench/web/bench.mjs build/web-bench

# Installing and packaging an optimised build. PREFIX defaults to /usr/local.
PREFIX ?= /usr/local
install: deps-run
	cmake --preset package
	cmake --build --preset package --target zelvora
	cmake --install build/package --prefix $(PREFIX)

package: deps-package
	cmake --preset package
	cmake --build --preset package --target zelvora
	cd build/package && umask 022 && cpack -G DEB

# Installs the package into clean Debian 12 and Debian 13 trees and starts
# the game there under Xvfb (slow: it downloads each minimal system once).
# DEBIAN=12 or DEBIAN=13 checks one release.
DEBIAN ?= 12 13
package-check: package
	sh tools/package-check.sh build/package $(DEBIAN)

# Fuzzing the engine with libFuzzer (clang): FUZZ_TIME seconds, default 300,
# from the committed corpus in fuzz/corpus; what it finds goes to
# build/fuzz/corpus, a failing input to build/fuzz/artifacts. `make
# fuzz-merge` minimises both corpora back into fuzz/corpus, keeping the
# fewest inputs that reach every edge the others reach; the test suite
# replays them (docs/reliability.md).
FUZZ_TIME ?= 300
FUZZ_LEN ?= 1024
FUZZ = LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp ./build/fuzz/fuzz/fuzz_play

fuzz: deps-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz --target fuzz_play
	mkdir -p build/fuzz/corpus build/fuzz/artifacts
	$(FUZZ) -max_total_time=$(FUZZ_TIME) -max_len=$(FUZZ_LEN) -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus fuzz/corpus

fuzz-merge: deps-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz --target fuzz_play
	rm -rf build/fuzz/merged && mkdir -p build/fuzz/merged build/fuzz/corpus
	$(FUZZ) -merge=1 -use_counters=0 -max_len=$(FUZZ_LEN) build/fuzz/merged \
	  fuzz/corpus build/fuzz/corpus
	rm -f fuzz/corpus/* && cp build/fuzz/merged/* fuzz/corpus/

# Soak: SOAK_OPS (default 10 million) engine operations of random play, then
# SOAK_TIME seconds (default 600) of the real window at 1 ms under Xvfb,
# resident memory sampled (tools/soak.sh, docs/reliability.md).
soak: deps-soak
	cmake --preset soak
	cmake --build --preset soak --target random_play_tests soak_window
	sh tools/soak.sh build/soak

# The README's two commands on a clean Debian 12 and a clean Debian 13
# (tools/fresh-check.sh): for each, a fresh copy of a minimal tree made once
# under build/, a fresh clone of HEAD in it, `make run` until the window
# shows, then `make test`. The two releases are checked side by side, and
# each prints its output and its verdict line when both have ended.
# DEBIAN=12 or DEBIAN=13 checks one. Needs root; slow (it installs and
# builds from nothing).
fresh-check:
	@sh tools/fresh-check.sh $(DEBIAN)

# The same for the browser: make web-test in a fresh clone on a clean
# Debian 12 and a clean Debian 13, side by side (slow: each installs its
# browsers and emscripten and builds its system libraries from nothing).
# DEBIAN=12 or DEBIAN=13 checks one.
fresh-check-web:
	@sh tools/fresh-check.sh --web $(DEBIAN)

# Zelvora for 64-bit Windows, cross-built here: Qt for Windows from Debian's
# own source, built once into ~/.cache/zelvora (about 40 minutes on two
# shared cores; an interrupted build resumes), then the game against it, then
# build/windows/Zelvora-<version>-win64.zip and -setup.exe
# (tools/windows-package.sh). Needs root, like every target that installs.
WINDOWS_QT = $(shell sh tools/windows-qt.sh --print-prefix)

windows: deps-windows
	@sh tools/windows-qt.sh >/dev/null
	ZELVORA_WINDOWS_QT="$(WINDOWS_QT)" cmake --preset windows
	cmake --build --preset windows --target zelvora
	sh tools/windows-package.sh build/windows "$(WINDOWS_QT)"

# The Windows build's tests under Wine on Xvfb: the portable tests
# cross-built and run by ctest, then the zip and the installer end to end
# (tools/windows-test.sh).
windows-test: windows deps-windows-test
	cmake --build --preset windows
	sh tools/windows-test.sh build/windows "$(WINDOWS_QT)"

# Zelvora in the browser, built by Debian's own emscripten with no Qt (the
# page's DOM and 2D canvas are its toolkit, platform/web/): the static page
# in build/web/zelvora/ and build/web/Zelvora-<version>-web.zip.
web: deps-web
	cmake --preset web
	cmake --build --preset web

# The page on http://127.0.0.1:8000/ (PORT to change it), until Ctrl-C.
PORT ?= 8000
web-run: web
	python3 tools/web-serve.py build/web/zelvora $(PORT)

# The page in Debian's headless Chromium, driven by Playwright
# (tests/web/), against a server on 127.0.0.1 that the test starts; with
# a program that throws (tests/web/throwing_main.cpp) in the game's place
# for one of them.
web-test: web deps-web-test
	cmake --build --preset web --target zelvora_throwing
	cmake --preset dev
	cmake --build --preset dev --target zelvora_field
	cd tests/web && npm ci --no-audit --no-fund
	node --test tests/web/

# A release: the Debian package, the Windows zip and installer and the web
# zip of the commit checked out, built in a fresh clone of it
# (build/dist-clone; what the tree has beyond the commit stays out, with a
# warning) with SOURCE_DATE_EPOCH at the commit's time, into build/dist/
# with their SHA256SUMS, and build/dist.commit naming the commit
# (tools/dist.sh). Nothing of the caller's time zone, language or umask is
# reset: the bytes must not depend on them. Needs root, like `make windows`.
dist: deps-dist
	@sh tools/dist.sh

# The commit checked out built twice as `make dist` builds it, one after
# the other, in fresh clones at different paths (one with spaces in it),
# under different umasks (002, 077), time zones (UTC-11, UTC+13:45) and
# languages (C, Turkish), each checked to be in force; the packages must be
# the same to the byte, and so must build/dist's SHA256SUMS when it is of
# the same commit. diffoscope shows what differs where they are not
# (tools/reproducible-check.sh). Slow: it builds every package twice.
# LIGHT=1 builds and compares the two zips alone (CI).
reproducible-check: deps-dist
	@nice sh tools/reproducible-check.sh $(if $(LIGHT),--light)
