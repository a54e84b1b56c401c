# The real desktop shells with two monitors: GNOME Shell headless on Wayland and
# KDE Plasma on X11 (Xorg's dummy driver), each with the real program in its
# session, checked by a screenshot of every monitor. Not part of `make test`:
# the two desktops are some 450 Debian packages beyond deps/apt.txt, installed
# here on first use (about 3 minutes); then the tests take one to two minutes.
# Screenshots and the desktops' logs are left in build/shells/.
# SELVARY_BUILD=DIR tests the program built in DIR instead of building it here.

.PHONY: test-shells
test-shells: $(if $(SELVARY_BUILD),,host)
	tests/shells/install.sh
	SELVARY_BUILD=$${SELVARY_BUILD:-$(BUILD)} $(PYTHON) tests/shells/run.py
