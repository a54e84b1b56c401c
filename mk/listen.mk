# How a phone reads the listen code from the screens people use: a week of
# wallpapers on six screens, without and with their physical size, and the
# window's large code, photographed by the simulated phone from 10 to 25 cm.
# Figures only, nothing asserted: build/listen/report.md and report.json.
.PHONY: listen-read
listen-read: host
	$(PYTHON) tools/listen/report.py $(BUILD)/listen
