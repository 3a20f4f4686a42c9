# Developer commands. `make run` and `make test` install what is missing first,
# so both work on a fresh clone.
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
# Recipes read BUILD_DIR (and PREFIX, DESTDIR below) from their environment,
# always quoted, so a folder with spaces stays one argument.
export BUILD_DIR
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Per-test limit in seconds; the end-to-end tests start a whole X desktop each.
TEST_TIMEOUT ?= 180

APP := "$$BUILD_DIR/src/clipwren"
BENCH := "$$BUILD_DIR/bench/clipwren_bench"

.PHONY: all deps configure build run test test-sanitized format bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B "$$BUILD_DIR" -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	@cmake --build "$$BUILD_DIR" -j $(JOBS)

# On a desktop session Clipwren joins it; without one it runs on a private
# virtual desktop (Xvfb, openbox, a tray host) until Ctrl-C.
run: configure
	@cmake --build "$$BUILD_DIR" -j $(JOBS) --target clipwren
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  echo "Starting Clipwren on your desktop (Super+Shift+S captures; Ctrl-C quits)."; \
	  exec $(APP); \
	else \
	  echo "No display found: starting Clipwren on a private virtual desktop."; \
	  exec scripts/virtual-desktop -- $(APP); \
	fi

# Clipwren on a private virtual desktop, even where there is no screen: one
# capture in each mode a script can drive, with screenshots of the toolbar,
# the preview card, the tray menu and the settings window, written to demo/.
.PHONY: demo
demo: configure
	@cmake --build "$$BUILD_DIR" -j $(JOBS) --target clipwren clipwren-capture
	@scripts/demo $(APP)

test: build
	@cd "$$BUILD_DIR" && ctest --output-on-failure -j2 --timeout $(TEST_TIMEOUT)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer; CI runs it too.
test-sanitized: deps
	@cmake -S . -B "$$BUILD_DIR-sanitized" -DCMAKE_BUILD_TYPE=Debug -DCLIPWREN_SANITIZE=ON \
	  -DCLIPWREN_BUILD_BENCHMARKS=OFF
	@cmake --build "$$BUILD_DIR-sanitized" -j $(JOBS)
	@cd "$$BUILD_DIR-sanitized" && ctest --output-on-failure -j2 --timeout $(TEST_TIMEOUT)

format:
	@find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r clang-format -i

bench: configure
	@cmake --build "$$BUILD_DIR" -j $(JOBS)
	@if [ -x $(BENCH) ]; then $(BENCH); else echo "No benchmarks are built yet."; fi

clean:
	@rm -rf "$$BUILD_DIR"

# Installing: `make install` (PREFIX, default /usr/local; DESTDIR for a staged
# root), `make uninstall` (exactly what the last install into the same PREFIX
# and DESTDIR put there) and `make package` (build/clipwren_<version>_<arch>.deb).
# PREFIX and DESTDIR reach scripts/install-tree unchanged (spaces, quotes and
# all); it refuses a root it cannot use before anything is configured or copied.
PREFIX ?= /usr/local
export PREFIX DESTDIR
INSTALL_TARGETS := clipwren clipwren_desktop_files

.PHONY: install uninstall package check-install-root

# Listed first, so that a serial make refuses a bad root before configuring.
install: check-install-root configure
	@cmake -S . -B "$$BUILD_DIR" -DCMAKE_INSTALL_PREFIX="$$PREFIX" >/dev/null
	@cmake --build "$$BUILD_DIR" -j $(JOBS) --target $(INSTALL_TARGETS)
	@scripts/install-tree install "$$BUILD_DIR" "$$PREFIX" "$$DESTDIR"

check-install-root:
	@scripts/install-tree check "$$PREFIX" "$$DESTDIR"

uninstall:
	@scripts/install-tree uninstall "$$BUILD_DIR" "$$PREFIX" "$$DESTDIR"

package: configure
	@cmake --build "$$BUILD_DIR" -j $(JOBS) --target $(INSTALL_TARGETS)
	@cd "$$BUILD_DIR" && cpack -G DEB
