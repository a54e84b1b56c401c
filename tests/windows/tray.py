"""The program's icon in Wine's system tray window, driven as a user would."""

import wine


class Tray:
    """The program's icon in Wine's system tray window (a window of its own
    on a screen without a tray host), driven as a user would: a right click
    opens the menu and the arrow keys pick a row."""

    # The menu's rows as the arrow keys reach them from the top; separators
    # are passed over, the disabled version row is not.
    ROWS = {"version": 1, "listen": 2, "show again": 3, "stop": 4, "remove": 5}
    ICON_SPOT = (10, 10)

    def __init__(self, prefix, timeout):
        self.prefix = prefix
        self.window = wine.wait_for("Wine's system tray window", lambda: prefix.window_named(wine.TRAY_TITLE),
                                    timeout)

    def open_menu(self, timeout=wine.WINE_CALL_LIMIT):
        before = set(self.prefix.visible_windows())
        x, y = self.ICON_SPOT
        self.prefix.xdotool("mousemove", "--window", str(self.window), str(x), str(y), "click", "3")
        return wine.wait_for("the tray menu", lambda: [w for w in self.prefix.visible_windows() if w not in before],
                             timeout)[0]

    def choose(self, row):
        menu = self.open_menu()
        self.prefix.xdotool("key", *(["Down"] * self.ROWS[row]), "Return")
        wine.wait_for("the tray menu to close", lambda: menu not in self.prefix.visible_windows(),
                      wine.WINE_CALL_LIMIT)
