# Sawdash: every set-up step on a fresh Debian 12 machine.
#   make play   installs what is missing, builds, starts the game
#   make test   installs what is missing, builds, runs every test
#   make kill-test  kills the bot at each of its first 60 store writes over a
#               level with a boss fight due and checks every store after
#   make level-report  plays every level with the bot and writes the numbers to docs/levels.md
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build test test-asserts test-asan play bench soak clean format check-format kill-test level-report

deps:
	@bash scripts/deps.sh

configure: deps
	@mkdir -p $(BUILD_DIR) && cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) > $(BUILD_DIR)/configure.log 2>&1 || { cat $(BUILD_DIR)/configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder.
ASAN_BUILD_DIR ?= build-asan
test-asan: deps
	@bash scripts/test-asan.sh $(ASAN_BUILD_DIR) $(JOBS)

play: build
	@bash scripts/play.sh $(BUILD_DIR)/bin/sawdash $(ARGS)

kill-test: build
	@$(BUILD_DIR)/bin/sawdash-kill-test --game $(BUILD_DIR)/bin/sawdash $(ARGS)

bench: build
	@$(BUILD_DIR)/bin/sawdash-bench

# The level report (every shipped level, five seeds, steering and never steering)
# and the economy run (60 levels buying start levels), into docs/levels.md.
level-report: build
	@$(BUILD_DIR)/bin/sawdash --level-report --report-doc docs/levels.md
	@$(BUILD_DIR)/bin/sawdash --economy 60 --report-doc docs/levels.md > $(BUILD_DIR)/economy.log; \
	  status=$$?; grep '^economy:' $(BUILD_DIR)/economy.log; exit $$status

# Lists the files that differ from .clang-format; changes nothing.
check-format: deps
	@bash scripts/check-format.sh

# Every test again with the asserts on, in build-asserts/ (what CI runs).
test-asserts:
	@bash scripts/ci-asserts.sh

# 1,000 loads played by the bot headless: levels per second and peak memory.
SOAK_LEVELS ?= 1000
soak: build
	@bash scripts/soak.sh $(BUILD_DIR)/bin/sawdash $(SOAK_LEVELS)

format:
	@bash scripts/deps.sh clang-format
	@find engine game apps tests bench fuzz \( -name '*.h' -o -name '*.cpp' -o -name '*.cc' \) -print0 | xargs -0 -r clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
