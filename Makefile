# selfdoc - `make demo` builds everything and opens the bundled guide; `make test` runs every test;
# `make install` installs under PREFIX (DESTDIR is honoured); `make package` makes the .deb;
# `make bench` measures the viewer against the pager.
BUILD ?= build
PREFIX ?= /usr/local
export CMAKE_GENERATOR ?= Ninja

.PHONY: all deps build demo test bench install package clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) --parallel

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

clean:
	rm -rf $(BUILD) build-asan build-bench
