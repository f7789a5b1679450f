# selfdoc - `make demo` builds everything and opens the bundled guide; `make test` runs every test;
# `make fuzz` runs each fuzz target for FUZZ_SECONDS (default 300).
BUILD ?= build
export CMAKE_GENERATOR ?= Ninja

FUZZ_SECONDS ?= 300

.PHONY: all deps build demo test fuzz clean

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

fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
