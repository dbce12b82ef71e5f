# The two commands a player or developer needs: `make run` and `make test`.
BUILD       ?= build
BUILD_ASAN  ?= build-asan
BUILD_FUZZ  ?= build-fuzz
BUILD_TSAN  ?= build-tsan
FUZZ_SECONDS ?= 60
SOAK_FRAMES ?= 60000
SOAK_SEEDS  ?= 1 2 3
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-asan test-tsan bench format format-check clean fuzz-build fuzz fuzz-once soak

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); the game needs a screen." >&2; \
	  echo "For a headless run use build/tools/selvo-play (see README.md)." >&2; \
	  exit 1; \
	fi
	@cd $(BUILD)/game && ./selvo

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSELVO_SANITIZE=ON -DSELVO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The tests that run threads under ThreadSanitizer: the music thread, the staged load's threads and the
# whole game. tsan.supp holds only reports inside the graphics driver and the sound library.
TSAN_TESTS ?= ^(BgmStream|MusicFiles|OpenAlLoopback|SampleSounds|StagedLoad|PreparedSteps|TextureReuse|TitlePictures|DamagedPicture|GameHarness|GameLoop|GameSoak|TitleScene|TitleTextureRetry|ReturnToTitle|BattleHelpGame|Playthrough)
test-tsan: deps
	@cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVO_TSAN=ON -DSELVO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS)
	@cd $(BUILD_TSAN) && TSAN_OPTIONS="suppressions=$(CURDIR)/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The file readers under libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in $(BUILD_FUZZ):
# `make fuzz` runs each target for FUZZ_SECONDS and then the soak of the game for SOAK_FRAMES frames per
# seed of SOAK_SEEDS (a seed replays a run); `make fuzz-once` runs each target once over its corpus.
fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVO_FUZZ=ON -DSELVO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets selvo-soak game_folder

# The soak runs from a copy of the game folder with the fixture saves: from the title's new game and
# from each save, SOAK_FRAMES frames per seed of SOAK_SEEDS shared out over those starts, the seeds at once.
fuzz: fuzz-build
	@status=0; bash fuzz/run-fuzz.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) || status=1; \
	  bash fuzz/run-soak.sh $(BUILD_FUZZ) $(SOAK_FRAMES) $(SOAK_SEEDS) || status=1; exit $$status

soak: fuzz-build
	@bash fuzz/run-soak.sh $(BUILD_FUZZ) $(SOAK_FRAMES) $(SOAK_SEEDS)

fuzz-once: fuzz-build
	@bash fuzz/run-fuzz.sh $(BUILD_FUZZ) once

bench: build
	@$(BUILD)/selvo_bench
	@$(BUILD)/selvo_game_bench

format:
	@git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
