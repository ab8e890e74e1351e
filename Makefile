# The commands of the project. Each installs what it needs and hands the work to CMake.
SHEET ?= examples/beam.sheet
FUZZ_SECONDS ?= 120
CTEST = ctest --output-on-failure --parallel $(shell nproc) --timeout 300
SOURCES = $(shell git ls-files '*.h' '*.cpp')

# $(call build,directory,options)
build = cmake -S . -B $(1) -G Ninja --log-level=WARNING $(2) >&2 && cmake --build $(1) >&2

.PHONY: all everything run test sanitize bench fuzz format check-format clean

all:
	@tools/install-packages run
	@$(call build,build)

everything:
	@tools/install-packages run test
	@$(call build,build,-DREKON_EVERYTHING=ON)

run: all
	@build/bin/rekon "$(SHEET)"

test: everything
	@$(CTEST) --test-dir build

sanitize:
	@tools/install-packages run test
	@$(call build,build-sanitize,-DREKON_EVERYTHING=ON -DREKON_SANITIZE=ON)
	@$(CTEST) --test-dir build-sanitize

bench: everything
	@for program in build/bin/bench_*; do $$program || exit; done

# Each fuzzer starts from the examples and from seeds of deep texts (see tests/fuzz/deep_text.h),
# and keeps what it learns in build-fuzz/corpus.
fuzz:
	@tools/install-packages run fuzz
	@CXX=clang++-16 $(call build,build-fuzz,-DREKON_FUZZ=ON)
	@for fuzzer in reader interpret; do \
	  mkdir -p build-fuzz/corpus/$$fuzzer && \
	  build-fuzz/bin/$${fuzzer}_fuzz build-fuzz/corpus/$$fuzzer examples tests/fuzz/seeds \
	    -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=4096 || exit; \
	done

format:
	@clang-format -i $(SOURCES)

check-format:
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build build-sanitize build-fuzz
