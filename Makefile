# Entry points for a newcomer: `make run` and `make test`.
BUILD_DIR ?= build
PACKAGES := build-essential cmake ninja-build pkg-config qt6-base-dev \
	qt6-translations-l10n libgtest-dev libgmock-dev libbenchmark-dev \
	libsimpleini-dev libicu-dev libsqlite3-dev libfontconfig-dev dbus dbus-daemon \
	fonts-dejavu-core xvfb xauth xdotool imagemagick \
	lintian desktop-file-utils appstream man-db \
	hledger ledger clang-format python3
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
# CI builds (CI=true, as .ci/run is started) treat warnings as errors; the
# option is read when the build folder is configured.
WERROR := $(if $(filter-out 0 false no off,$(shell echo '$(CI)' | tr A-Z a-z)),ON,OFF)

# Fuzzing needs clang and its runtimes; only `make fuzz` installs them.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
# Sanitizer build of the whole test suite (gcc).
ASAN_BUILD_DIR ?= build-asan
ASAN_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:print_stacktrace=1:detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps configure build test format-check bench run clean fuzz-deps fuzz test-asan package test-package

all: build

# Installs only what is missing, so a second run does nothing.
define install-missing
	@missing=$$(for p in $(1); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DSALDINO_WERROR=$(WERROR)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The test suite only; it changes nothing outside the build folder and the
# temporary folders of its tests. The package check is `make test-package`.
test: build
	# A test that fails is run once more: the start-up runs of the real
	# program under Xvfb still fail about once in a few hundred runs when the
	# whole suite loads the machine; a real fault fails twice.
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:2

# Every tracked *.cpp and *.h formatted as .clang-format says (clang-format
# 14); a file that differs fails. `clang-format -i FILE` formats one.
format-check: deps
	bash scripts/check_format.sh

# build/saldino_<version>_amd64.deb
package: build
	cmake --build $(BUILD_DIR) --target package

# lintian and the desktop validators on the package, then install it, start
# it under Xvfb against fibulon from the user unit, and purge it again: this
# installs into /usr (as root or with sudo), so only CI and a deliberate call
# run it.
test-package: package
	bash packaging/check_package.sh $(BUILD_DIR)

# The program beside the fibulon stand-in with the demo books.
run: build
	bash scripts/run.sh

# Every benchmark program (not the folders CMake keeps beside them); fails
# when one of them fails.
bench: build
	@status=0; for b in $(BUILD_DIR)/bench/bench_*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; \
		echo "== $$b"; "$$b" || status=1; \
	done; exit $$status

# Every parser of outside text under libFuzzer with ASan and UBSan, each for
# FUZZ_SECONDS with its seed corpus from fuzz/corpus/.
fuzz-deps:
	$(call install-missing,$(FUZZ_PACKAGES))

fuzz: deps fuzz-deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DSALDINO_FUZZ=ON \
		-DSALDINO_BUILD_TESTS=OFF -DSALDINO_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_targets
	bash scripts/fuzz.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer;
# Qt's own leaks are suppressed by tests/lsan.supp.
$(ASAN_BUILD_DIR)/build.ninja:
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DSALDINO_BUILD_BENCH=OFF \
		-DCMAKE_CXX_FLAGS="$(ASAN_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

test-asan: deps $(ASAN_BUILD_DIR)/build.ninja
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && env $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_BUILD_DIR) $(ASAN_BUILD_DIR)
