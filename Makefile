# `make run` builds an optimised kebo and starts it in DIR, the folder of the
# data (by default this one, the checkout; a relative DIR is taken from here;
# make stays KEBO's parent, but on a terminal KEBO takes a foreground process
# group of its own, so a Ctrl-C typed there reaches KEBO alone and make waits
# for it; ./kebo-run [DIR] builds the same and then starts KEBO in its own
# place, so that KEBO's exit status is the one seen);
# `make test` builds everything with AddressSanitizer and UBSan in its own
# folder and runs every test; `make fuzz` builds the fuzz targets with clang
# and runs each for FUZZ_SECONDS (see fuzz/run).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# WERROR=ON turns compiler warnings into errors (the CI builds use it).
WERROR ?= OFF
DIR ?= .

.PHONY: run test build-release build-test bench fuzz clean

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
FUZZ_TARGETS ?=

run: build-release
	cd "$(DIR)" && "$(CURDIR)/build/release/kebo"

build-release:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKEBO_TESTS=OFF -DKEBO_BENCH=OFF -DKEBO_WERROR=$(WERROR)
	cmake --build build/release -j $(JOBS)

build-test:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKEBO_SANITIZE=ON -DKEBO_WERROR=$(WERROR)
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKEBO_TESTS=OFF -DKEBO_WERROR=$(WERROR)
	cmake --build build/bench -j $(JOBS) --target kebo_bench
	./build/bench/bench/kebo_bench

fuzz:
	BUILD_JOBS=$(JOBS) ./fuzz/run $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

clean:
	rm -rf build
