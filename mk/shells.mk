# The real desktop shells with two monitors: GNOME Shell headless on Wayland and
# KDE Plasma on X11 (Xorg's dummy driver), each with the real program in its
# session, checked by a screenshot of every monitor. Not part of `make test`:
# the two desktops are about 900 Debian packages, installed here on first use.
# SELVARY_BUILD=DIR tests the program built in DIR instead of build/.

.PHONY: test-shells
test-shells: $(if $(SELVARY_BUILD),deps,host)
	tests/shells/install.sh
	SELVARY_BUILD=$${SELVARY_BUILD:-$(BUILD)} $(PYTHON) tests/shells/run.py
