# selfdoc - `make demo` builds everything and opens the bundled guide; `make test` runs every test;
# `make install` installs under PREFIX (DESTDIR is honoured); `make package` makes the .deb;
# `make bench` measures the viewer against the pager, and the DOS program in DOSBox;
# `make fuzz` runs each fuzz target for FUZZ_SECONDS (default 300). SELFDOC_JOBS=N limits the
# compile (and test) jobs run at once.
BUILD ?= build
PREFIX ?= /usr/local
export CMAKE_GENERATOR ?= Ninja

FUZZ_SECONDS ?= 300

.PHONY: all deps build demo test bench install package fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@bash scripts/configure.sh $(BUILD) >/dev/null
	@cmake --build $(BUILD) --parallel $(SELFDOC_JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)

test: deps
	@bash scripts/run-tests.sh

bench: deps
	@bash scripts/bench.sh

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	@cd $(BUILD) && cpack -G DEB

fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-bench build-fuzz
