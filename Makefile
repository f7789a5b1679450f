# selfdoc - `make demo` builds everything and opens the bundled guide; `make test` runs every test.
BUILD ?= build
export CMAKE_GENERATOR ?= Ninja

.PHONY: all deps build demo test clean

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

clean:
	rm -rf $(BUILD) build-asan
