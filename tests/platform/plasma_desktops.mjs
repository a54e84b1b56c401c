// Runs a plasmashell desktop script (from standard input) in V8 against a
// model of plasmashell's scripting objects: desktops(), each desktop's
// screen, wallpaperPlugin, currentConfigGroup and writeConfig,
// screenGeometry() and print(). Desktop i is on screen i, placed as SCREENS
// says ("x,y;x,y;..."; by default 1920 pixels apart in a row). Writes
// what the script left on each desktop to the JSON file given, and answers
// with what it printed, as plasmashell does.
//
//   node plasma_desktops.mjs STATE_FILE DESKTOP_COUNT [SCREENS]
import { readFileSync, writeFileSync } from "node:fs";
import vm from "node:vm";

const [stateFile, count, screens] = process.argv.slice(2);
const places = screens
  ? screens.split(";").map((p) => p.split(",").map(Number))
  : Array.from({ length: Number(count) }, (_, i) => [1920 * i, 0]);

function desktop(id) {
  const config = {};
  let group = [];
  return {
    id,
    screen: id,
    wallpaperPlugin: "org.kde.color",
    get currentConfigGroup() {
      return group.slice();
    },
    set currentConfigGroup(g) {
      group = Array.from(g, String);
    },
    writeConfig(key, value) {
      config[[...group, key].join("/")] = value;
    },
    readConfig(key) {
      return config[[...group, key].join("/")];
    },
    config,
  };
}

const all = Array.from({ length: Number(count) }, (_, i) => desktop(i));
const printed = [];
vm.runInNewContext(readFileSync(0, "utf8"), {
  desktops: () => all.slice(),
  screenGeometry: (screen) => {
    const [x, y] = places[screen];
    return { x, y, width: 1920, height: 1080 };
  },
  print: (text) => printed.push(String(text)),
});
writeFileSync(stateFile, JSON.stringify(all.map((d) => ({ screen: d.screen, plugin: d.wallpaperPlugin, config: d.config }))));
process.stdout.write(printed.join("\n"));
