# Thin wrapper over CMake. `make run` and `make test` set up a fresh Debian machine first.
BUILD ?= build
SANITIZE ?= 0
CMAKE_FLAGS ?=
ifeq ($(SANITIZE),1)
BUILD := build-sanitize
CMAKE_FLAGS += -DTYLORAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/lsan.supp
# Running out of memory is tested: an allocation that fails returns null, as it does unsanitized.
export ASAN_OPTIONS = allocator_may_return_null=1
export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
endif

.PHONY: deps configure build run test test-clang bench install package clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	$(BUILD)/tyloran $(FILE)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

# The same tree and tests built with Clang, warnings as errors: the two compilers order some
# things differently (the arguments of a call, say), and each warns of what the other misses.
test-clang: deps
	@cmake -S . -B build-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
		-DTYLORAN_WARNINGS_AS_ERRORS=ON >/dev/null
	@cmake --build build-clang --target all benchmarks
	cd build-clang && ctest --output-on-failure -j$$(nproc)

bench: configure
	@cmake --build $(BUILD) --target benchmarks
	@scripts/run-benchmarks $(BUILD)

install: build
	cmake --install $(BUILD) $(if $(DESTDIR),,--prefix $(or $(PREFIX),/usr/local))

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf build build-sanitize build-clang
