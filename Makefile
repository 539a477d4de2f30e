# Two entry points: `make play` and `make test`. Both install what they need first.
JOBS ?= $(shell nproc)

# Ninja where it is installed, Make otherwise. Chosen when a build folder is first configured:
# a folder keeps the generator it was made with (`make clean` to switch).
GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
configure = cmake --preset $(1) $(if $(wildcard build/$(1)/CMakeCache.txt),,-G "$(GENERATOR)") >/dev/null

.PHONY: deps release debug asan play test bench balance format format-check clang-check clean web-deps web web-serve web-test

deps:
	./scripts/install-deps

release: deps
	$(call configure,release)
	cmake --build --preset release -j $(JOBS)

debug: deps
	$(call configure,debug)
	cmake --build --preset debug -j $(JOBS)

asan: deps
	$(call configure,asan)
	cmake --build --preset asan -j $(JOBS)

play: release
	./build/release/app/breadshop

# The debug build runs every test, then the sanitizer build runs them all again, the window
# tests under a virtual display when there is no screen; last, every C++ file must be as
# clang-format writes it. Then the web build and its browser tests (make web-test).
test: debug asan clang-check
	./scripts/with-display ctest --preset debug -j $(JOBS)
	./scripts/with-display ctest --preset asan -j $(JOBS)
	./scripts/check-format
	$(MAKE) web-test

bench: release
	./build/release/bench/breadshop_bench

# Formats every C++ file of the tree with the tree's .clang-format.
format:
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i

format-check:
	./scripts/check-format

# The tree must also compile with clang 14 and libc++, the web build's compiler and library: a
# syntax-only pass over every file of the debug build (gcc already covers libstdc++).
clang-check: debug
	./scripts/check-clang --jobs $(JOBS) --stdlib libc++

# The standard balance report: both profiles side by side on 20 seeds of five hours of play (the
# casual player's sessions reach the whole shop only after hours); open build/balance/index.html.
balance: release
	./build/release/app/breadshop balance --profile both --seeds 20 --minutes 300 --jobs $(JOBS) --check --out build/balance

# The web build: the game in a browser page, in build/web/. Its libraries are built once from
# Debian's sources into build/web-deps/ (kept by `rm -rf build/web`).
WEB_DEPS := $(CURDIR)/build/web-deps
WEB_OUT := $(CURDIR)/build/web
WEB_PORT ?= 8080
# Debian's emscripten finds its JavaScript tools (acorn) among Debian's node modules.
WEB_ENV := NODE_PATH=/usr/share/nodejs

web-deps:
	./scripts/install-deps --web
	./cmake/web/fetch-sources $(WEB_DEPS)/src
	JOBS=$(JOBS) ./cmake/web/build-deps $(WEB_DEPS)/src $(WEB_DEPS)/prefix

web: web-deps
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_OUT)/.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DBREADSHOP_WEB_DEPS=$(WEB_DEPS)/prefix -DBREADSHOP_WEB_OUT=$(WEB_OUT) >/dev/null
	$(WEB_ENV) cmake --build $(WEB_OUT)/.cmake -j $(JOBS)

# Plays the web build at http://127.0.0.1:$(WEB_PORT)/ (this machine only).
web-serve: web
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_OUT)

# The web build's tests in headless Chromium with a phone's viewport and touch.
web-test: web
	cd tests/web && npm ci --no-audit --no-fund >/dev/null
	node tests/web/run.mjs $(WEB_OUT)

clean:
	rm -rf build
