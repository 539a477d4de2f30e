# Two entry points: `make play` and `make test`. Both install what they need first.
JOBS ?= $(shell nproc)

.PHONY: deps release debug asan play test bench balance format format-check clean

deps:
	./scripts/install-deps

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

play: release
	./build/release/app/breadshop

# The debug build runs every test, then the sanitizer build runs them all again, the window
# tests under a virtual display when there is no screen; last, every C++ file must be as
# clang-format writes it.
test: debug asan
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

# The standard balance report: 20 seeds of an hour each; open build/balance/index.html.
balance: release
	./build/release/app/breadshop balance --seeds 20 --minutes 60 --jobs $(JOBS) --out build/balance

clean:
	rm -rf build
