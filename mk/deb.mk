# Installing Selvary like a Linux program: `make install` into a prefix, the
# Debian package (`make deb`, into build/deb/), the validators of the files a
# desktop and a software centre read, and the package installed and started
# end to end.
PREFIX      ?= /usr/local
DEB_OUT     := $(BUILD)/deb
DEB_VERSION := $(shell dpkg-parsechangelog -l debian/changelog -S Version 2>/dev/null)
DEB_ARCH    := $(shell dpkg --print-architecture 2>/dev/null)
DEB_FILE    := $(DEB_OUT)/selvary_$(DEB_VERSION)_$(DEB_ARCH).deb
DEB_SRC     := $(DEB_OUT)/selvary-$(DEB_VERSION)
# What the package is made of: the sources it compiles and the page tree it
# embeds (the tree's files as they stand when make starts; on a fresh clone
# there is no package yet either).
DEB_INPUTS  := $(shell git ls-files -- CMakeLists.txt host data debian tools/icon tools/embed tools/deb 2>/dev/null) \
               $(shell find $(WEB_OUT) -type f 2>/dev/null)
MAN_PAGES   := data/selvary.1 data/selvary-render.1

.PHONY: install uninstall deb check-package test-package

# Installs into $(PREFIX) (DESTDIR is honoured); the list of what went where is
# build/install_manifest.txt, which `make uninstall` reads (give it the same
# DESTDIR: the list leaves it out).
install: host
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "uninstall: nothing was installed from this build folder" >&2; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do rm -fv -- "$(DESTDIR)$$f"; done < $(BUILD)/install_manifest.txt

# A throw-away copy of the sources (no build/, node_modules/ or .git) with the
# copyright file assembled, built with debhelper against the page tree that the
# project's own build assembled, so content and fonts are not made twice.
deb: $(DEB_FILE)
$(DEB_FILE): $(DEB_INPUTS) | web-tree
	rm -rf $(DEB_SRC) $(DEB_OUT)/selvary_*
	mkdir -p $(DEB_SRC)
	tar -C $(ROOT) --exclude=./build --exclude=./node_modules --exclude=./.git --exclude=./.ci -cf - . | tar -C $(DEB_SRC) -xf -
	$(PYTHON) tools/deb/copyright.py debian/copyright.in $(DEB_SRC)/debian/copyright
	cd $(DEB_SRC) && SELVARY_WEB_TREE=$(WEB_OUT) DEB_BUILD_OPTIONS="noddebs parallel=2" \
	  nice dpkg-buildpackage -b -us -uc --no-sign
	rm -rf $(DEB_SRC)
	@echo "the package is $@"

# The desktop entry, the AppStream metadata, the manual pages and the package
# against their validators; any warning fails.
check-package: $(DEB_FILE)
	desktop-file-validate data/org.venrald.Selvary.desktop
	appstreamcli validate --no-net --explain data/org.venrald.Selvary.metainfo.xml
	@for page in $(MAN_PAGES); do \
	  out=$$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l $$page 2>&1 >/dev/null); \
	  if [ -n "$$out" ]; then echo "$$page:"; echo "$$out"; exit 1; fi; \
	  echo "man --warnings $$page: clean"; \
	done
	lintian --fail-on error,warning --display-info $(DEB_OUT)/selvary_$(DEB_VERSION)_$(DEB_ARCH).changes
TEST_TARGETS += check-package

# Installs the package on this machine with apt-get, starts /usr/bin/selvary
# in a private X session, removes the package again (also when a step fails).
# Needs root, or sudo without a password.
test-package: $(DEB_FILE)
	$(PYTHON) tests/package/test_package.py $(DEB_FILE)
TEST_TARGETS += test-package
