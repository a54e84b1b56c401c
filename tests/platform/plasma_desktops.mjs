// Runs a plasmashell desktop script (from standard input) in V8 against a
// model of plasmashell's scripting objects: desktops(), each desktop's
// wallpaperPlugin, currentConfigGroup and writeConfig, and print(). Writes
// what the script left on each desktop to the JSON file given, and answers
// with what it printed, as plasmashell does.
//
//   node plasma_desktops.mjs STATE_FILE DESKTOP_COUNT
import { readFileSync, writeFileSync } from "node:fs";
import vm from "node:vm";

const [stateFile, count] = process.argv.slice(2);

function desktop(id) {
  const config = {};
  let group = [];
  return {
    id,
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
  print: (text) => printed.push(String(text)),
});
writeFileSync(stateFile, JSON.stringify(all.map((d) => ({ plugin: d.wallpaperPlugin, config: d.config }))));
process.stdout.write(printed.join("\n"));
