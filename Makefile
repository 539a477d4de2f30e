# Two entry points: `make play` and `make test`. Both install what they need first.
JOBS ?= $(shell nproc)

# Ninja where it is installed, Make otherwise. Chosen when a build folder is first configured:
# a folder keeps the generator it was made with (`make clean` to switch).
GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
configure = cmake --preset $(1) $(if $(wildcard build/$(1)/CMakeCache.txt),,-G "$(GENERATOR)") >/dev/null

.PHONY: deps release debug asan play test bench balance format format-check clang-check clean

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
# clang-format writes it.
test: debug asan clang-check
	./scripts/with-display ctest --preset debug -j $(JOBS)
	./scripts/with-display ctest --preset asan -j $(JOBS)
	./scripts/check-format

bench: release
	./build/release/bench/breadshop_bench

# Formats every C++ file of the tree with the tree's .clang-format.
format:
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i

format-check:
	./scripts/check-format

# The tree must also compile with clang 14, the web build's compiler, against both standard
# libraries (the web build's is libc++): a syntax-only pass over every file of the debug build.
clang-check: debug
	./scripts/check-clang --jobs $(JOBS)

# The standard balance report: 20 seeds of an hour each; open build/balance/index.html.
balance: release
	./build/release/app/breadshop balance --seeds 20 --minutes 60 --jobs $(JOBS) --out build/balance

clean:
	rm -rf build
