# Two set-up commands: `make test` (install, configure, build, run every test under the
# sanitizers) and `make run` (install, build optimised, start the game).
JOBS ?= $(shell nproc)
SHELL := /bin/bash
CLANG := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
TEST_DIR := build/test
RELEASE_DIR := build/release

.PHONY: deps test run bench fuzz screens chaos configure-test configure-release

deps:
	./tools/install-deps.sh

# Line tables are all the sanitizers' reports need to name files and lines; full debug information
# (-g) would cost a tenth of the build. Configure a folder of your own with -g to step through a test.
configure-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja $(CLANG) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -O1" \
	  "-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -O1" -DCC_SANITIZE=ON -DCC_FUZZ=ON -DCC_BUILD_TESTS=ON

# Each test program is one CTest entry (the longest a few) that prints only its failures, each under
# its test's name. A failing program's output is kept whole up to 4 MB, else its start and end. The
# build and test times come last, followed again by CTest's closing lines.
# CTest runs two more entries than the build's jobs (on two cores, twice as many): much of an
# entry's time is spent waiting for its loopback server's replies or for its players' turns, and one
# entry per core leaves the cores idle through those waits; many more crowd the processes that test
# runs keep on their own clocks.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))

test: configure-test
	@start=$$(date +%s); \
	cmake --build $(TEST_DIR) -j $(JOBS) || exit 1; \
	built=$$(date +%s); \
	cd $(TEST_DIR) && ctest --output-on-failure --test-output-size-failed 4194304 \
	  --test-output-truncation middle -j $(TEST_JOBS) 2>&1 | tee ctest.log; status=$${PIPESTATUS[0]}; \
	ended=$$(date +%s); \
	echo; \
	echo "Build time: $$(( (built - start) / 60 )) min $$(( (built - start) % 60 )) s; test time: $$(( (ended - built) / 60 )) min $$(( (ended - built) % 60 )) s ($(JOBS) build jobs, $(TEST_JOBS) test jobs)"; \
	grep -E 'tests passed|tests failed out of|Total Test time' ctest.log | tail -n 2; \
	exit $$status

# Long fuzzing, apart from `make test` (whose fuzz runs are short and fixed): each fuzz target runs
# FUZZ_SECONDS from its committed corpus. An input that makes a target fail is copied into
# tests/fuzz/corpus/<Name>/ as regression-<crash file>; mend the fault and commit the input, and from
# then on every `make test` replays it.
FUZZ_SECONDS ?= 300

fuzz: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS) --target fuzz_targets
	./tools/fuzz.sh $(TEST_DIR) $(FUZZ_SECONDS)

# A picture of every screen of every table of the screen audit, at each window it checks, and a contact
# sheet of the 960 x 640 ones: build/screens/<screen>_<window>.png and contact_sheet.png, which is also
# the README's (docs/contact_sheet.png). The tables' own faults are printed as in `make test`.
SCREENS_DIR := $(abspath build/screens)

screens: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS) --target game_screens_test
	@rm -rf $(SCREENS_DIR) && mkdir -p $(SCREENS_DIR)
	cd $(TEST_DIR)/tests && source ./environment.sh && export CC_SCREENS_DIR=$(SCREENS_DIR) && \
	  { ./game_screens_test --gtest_brief=1 --gtest_filter='Sizes/*'; \
	    ./game_screens_test --gtest_brief=1 --gtest_filter='ScreensContactSheet.*'; }
	cp $(SCREENS_DIR)/contact_sheet.png docs/contact_sheet.png
	ls $(SCREENS_DIR)/contact_sheet.png

# Two players play TURNS whole turns against the loopback server under a schedule of faults, server
# restarts, killed players and an offline drawer drawn from SEED; the same SEED draws the same schedule
# again. SEEDS="1 2 3" plays each seed in turn. One line a seed tells how it ended: a failure names its
# turn, its step and a picture of the screen at that step; each seed's whole run (the seed and its
# schedule first) is in build/chaos/seed-<n>.log. Runs on the sanitizer build; twenty turns take
# minutes, past the test runner's usual limit for one test. tools/chaos-seeds.sh runs many seeds side
# by side (without seeds, the hundred of the long round).
SEED ?= 1
SEEDS ?= $(SEED)
TURNS ?= 20

chaos: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS) --target game_twoplayer_test
	./tools/chaos-seeds.sh -t $(TURNS) -b $(TEST_DIR) $(SEEDS)

configure-release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja $(CLANG) -DCMAKE_BUILD_TYPE=Release -DCC_BUILD_TESTS=OFF -DCC_BUILD_BENCH=ON

# Opens a window when a display exists; otherwise runs headless and writes screenshots to the path it
# prints. CC_MAX_FRAMES=n ends the run after n frames. Player 1 starts its own game server beside the
# game (database, log and address in $(PLAY_DIR)/server/); `make run PLAYER=2` plays a second player on
# the same machine against that running server (the server's folder lock tells whether it still runs; a
# `url` left by a killed game is not trusted), which it finds through the server's folder. The server
# stops with player 1's game: end player 1 last; a game whose server went away shows the offline overlay
# until it is back. Each player keeps its data in $(PLAY_DIR)/player<n>/, and one
# game at a time plays on a player's folder.
# The server offers the weekly challenge of the timed mode that the build records (build/release/challenge).
# `make run SALE=getmore` (or SALE=discount) has the server offer a sale.
# The server runs a special event of three challenges on the weekly challenge's drawings; `make run
# EVENT=off` runs none, EVENT=<file> serves that events document.
# EXPERIMENTS="name=variant ..." sets the server's experiment variants (player 1 only); the OS version is
# 8.0 unless CC_OS_VERSION says otherwise (7.0 turns the push prompt off for good). The server serves
# the test users of tools/gameserver/social-graph.json as the social network; a player's social login
# is its user player<n> (CC_SOCIAL_USER). `make run EDITION=free` plays the free edition. Invites are
# shared through a stand-in share sheet that keeps each link in the player's shared-links.txt;
# `make run PLAYER=2 INVITED_BY=1` starts player 2's first run from player 1's last invite link.
PLAYER ?= 1
PLAY_DIR := $(abspath $(RELEASE_DIR))/play

run: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target drawguess gameserver bundle challenge
	@mkdir -p $(PLAY_DIR)/server $(PLAY_DIR)/player$(PLAYER)
	@if [ "$(PLAYER)" != 1 ] && [ -z "$$CC_SERVER_MAIN_URL" ]; then \
	  if [ ! -s $(PLAY_DIR)/server/url ] || flock -n $(PLAY_DIR)/server/server.lock true; then \
	    echo "No game server is running: start player 1 first with make run"; exit 1; fi; \
	fi; \
	if [ "$(QUICK_REMINDERS)" = 1 ]; then export CC_SERVER_NOTIFICATIONS=$(CURDIR)/tools/gameserver/notifications-quick.json; fi; \
	if [ -n "$(EDITION)" ]; then export CC_EDITION=$(EDITION); fi; \
	if [ -n "$(INVITED_BY)" ]; then export CC_INVITE_LINK="$$(tail -n 1 $(PLAY_DIR)/player$(INVITED_BY)/shared-links.txt 2>/dev/null | awk -F'\t' '{print $$NF}')"; fi; \
	CC_SERVER_SOCIAL_GRAPH=$(CURDIR)/tools/gameserver/social-graph.json CC_SOCIAL_USER=$${CC_SOCIAL_USER:-player$(PLAYER)} \
	CC_SERVER_SALE=$(SALE) CC_SERVER_EVENT=$(EVENT) CC_DATA_DIR=$${CC_DATA_DIR:-$(PLAY_DIR)/player$(PLAYER)} CC_PLAYER_NAME=$${CC_PLAYER_NAME:-player$(PLAYER)} \
	  CC_OS_VERSION=$${CC_OS_VERSION:-8.0} CC_SHARE_SHEET=$${CC_SHARE_SHEET:-ask} CC_SERVER_EXPERIMENTS="$(EXPERIMENTS)" \
	  CC_SERVER_CHALLENGE=$(abspath $(RELEASE_DIR))/challenge CC_SERVER_DIR=$(PLAY_DIR)/server \
	  $(RELEASE_DIR)/proj.linux/drawguess

bench: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b" || true; done
