// The wallpaper setter against real GSettings: the keyfile backend under a
// temporary XDG_CONFIG_HOME. The setter runs in a child process (the probe),
// and the keys are read back by the gsettings tool in another one, so what is
// checked is what reached the disk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Gives each test a temporary folder and an environment map, runs programs through run() with that
// map laid over the inherited environment, and compares what they print. The probe and the
// gsettings tool get the same map, so both work on one keyfile below tmp/config. A change to env
// therefore has to come before the call it should affect. The test process leaves its own
// environment alone.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = "org.gnome.desktop.background";

struct Outcome {
  bool exited = false;  // ended by returning or calling exit, not by a signal
  // Stays -1 when a signal ended the child or the pipe could not be made.
  int code = -1;
  std::string out;
};

using Env = std::map<std::string, std::optional<std::string>>;  // nullopt: unset

// Runs args[0] and collects its standard output; standard error is left to the test's own. execve
// does not search PATH, so args[0] has to be a path.
Outcome run(const std::vector<std::string>& args, const Env& env) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // Drops each inherited variable that env mentions, even with nullopt; the next loop adds back
    // only those with a value. An inherited DISPLAY=:0 with DISPLAY at nullopt thus leaves the
    // child with no DISPLAY.
    if (!env.contains(v.substr(0, v.find('=')))) vars.push_back(v);
  }
  for (const auto& [name, value] : env) {
    if (value) vars.push_back(name + "=" + *value);
  }
  std::vector<char*> argv, envp;
  // The pointers refer into args and vars, so neither may change between here and execve.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and the caller sees a normal exit with code 127.
    _exit(127);
  }
  // While the parent holds this end open, the read loop below would never see end of file.
  close(out[1]);
  Outcome r;
  char buf[4096];
  // Reads to the end before waiting: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r;
}

class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "selvary-wallpaper-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable string.
    tmp = mkdtemp(tmpl.data());
    fs::create_directories(tmp / "config");
    fs::create_directories(tmp / "data");
    fs::create_directories(tmp / "empty");
    env = {
        {"GSETTINGS_BACKEND", "keyfile"},
        {"XDG_CONFIG_HOME", (tmp / "config").string()},
        {"XDG_DATA_HOME", (tmp / "data").string()},
        {"XDG_DATA_DIRS", "/usr/share"},
        {"GSETTINGS_SCHEMA_DIR", std::nullopt},
        {"XDG_CURRENT_DESKTOP", "GNOME"},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
    };
  }
  void TearDown() override { fs::remove_all(tmp); }

  Outcome probe(const std::vector<std::string>& paths) {
    std::vector<std::string> args = {WALLPAPER_PROBE};
    args.insert(args.end(), paths.begin(), paths.end());
    return run(args, env);
  }
  // gsettings prints a string in GVariant text form, so expected values carry single quotes, as in
  // 'zoom'.
  std::string key(const std::string& name) { return run({"/usr/bin/gsettings", "get", kSchema, name}, env).out; }
  void setKey(const std::string& name, const std::string& value) {
    ASSERT_EQ(run({"/usr/bin/gsettings", "set", kSchema, name, value}, env).code, 0);
  }
  fs::path keyfile() const { return tmp / "config" / "glib-2.0" / "settings" / "keyfile"; }

  fs::path tmp;
  Env env;
};

TEST_F(WallpaperTest, FillsTheScreenAndSetsBothPictureKeys) {
  // Whatever the user had chosen before is replaced.
  setKey("picture-options", "centered");
  setKey("picture-uri", "file:///usr/share/backgrounds/old.png");
  setKey("picture-uri-dark", "file:///usr/share/backgrounds/old-dark.png");

  std::string path = (tmp / "Venrald Selvary" / "quote-1796083200.jpg").string();
  Outcome r = probe({path});
  ASSERT_TRUE(r.exited);
  // The line ends in a tab because the reason is empty; run() has already removed the newline.
  EXPECT_EQ(r.out, "1\tGNOME\t");
  std::string uri = "'file://" + (tmp / "Venrald%20Selvary" / "quote-1796083200.jpg").string() + "'";
  EXPECT_EQ(key("picture-options"), "'zoom'");
  EXPECT_EQ(key("picture-uri"), uri);
  EXPECT_EQ(key("picture-uri-dark"), uri);
}

TEST_F(WallpaperTest, SamePathSetAgainIsAppliedAgain) {
  std::string path = (tmp / "quote-1.jpg").string();
  ASSERT_EQ(probe({path}).code, 0);
  // The user picks another picture in between.
  setKey("picture-options", "scaled");
  setKey("picture-uri", "file:///elsewhere.png");
  setKey("picture-uri-dark", "file:///elsewhere.png");
  // The path equals the last one applied, so a setter that skipped unchanged paths would leave the
  // other picture in place.
  ASSERT_EQ(probe({path}).code, 0);
  EXPECT_EQ(key("picture-options"), "'zoom'");
  EXPECT_EQ(key("picture-uri"), "'file://" + path + "'");
  EXPECT_EQ(key("picture-uri-dark"), "'file://" + path + "'");
}

// Desktops without the schema, or with an older one, must not bring the host
// down: GSettings aborts the process when asked for a missing schema or key.
TEST_F(WallpaperTest, MissingSchemaOrKeysNeverCrash) {
  // An older schema: only the picture key, no fill option, no dark key.
  fs::path old = tmp / "old-schema";
  fs::create_directories(old);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // compiler reads it.
  std::ofstream(old / "org.gnome.desktop.background.gschema.xml")
      << "<schemalist><schema id='org.gnome.desktop.background' path='/org/gnome/desktop/background/'>"
         "<key name='picture-uri' type='s'><default>''</default></key>"
         "</schema></schemalist>";
  ASSERT_EQ(run({"/usr/bin/glib-compile-schemas", old.string()}, env).code, 0);

  struct Case {
    const char* what;
    std::string schemaDir;
    const char* desktop;
    bool applied;
  };
  const Case cases[] = {
      {"GNOME without its schema", (tmp / "empty").string(), "GNOME", false},
      {"a desktop we do not know, no schema", (tmp / "empty").string(), "Hyprland", false},
      {"schema without picture-options and picture-uri-dark", old.string(), "GNOME", true},
      {"a desktop we do not know, GNOME's schema", old.string(), "Hyprland", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what an earlier case wrote; otherwise the keyfile check for a failed case could find
    // old settings.
    fs::remove_all(tmp / "config");
    env["GSETTINGS_SCHEMA_DIR"] = c.schemaDir;
    // Hides the system's schemas in /usr/share, leaving schemaDir to decide what is found.
    env["XDG_DATA_DIRS"] = (tmp / "empty").string();
    env["XDG_CURRENT_DESKTOP"] = c.desktop;
    std::string path = (tmp / "quote-2.jpg").string();
    Outcome r = probe({path});
    ASSERT_TRUE(r.exited) << "the setter crashed";
    // Searching from index 2 skips the tab after the digit. For "0", tab, "GNOME", tab, reason,
    // the match is at 7, so the first seven characters are the flag and the desktop.
    EXPECT_EQ(r.out.substr(0, r.out.find('\t', 2)), std::string(c.applied ? "1" : "0") + "\t" + c.desktop);
    if (!c.applied) {
      EXPECT_NE(r.out.substr(r.out.find('\t', 2) + 1), "") << "no reason given";
    }
    if (c.applied) {
      EXPECT_EQ(key("picture-uri"), "'file://" + path + "'");
    } else {
      EXPECT_FALSE(fs::exists(keyfile())) << "something was written without a schema";
    }
  }
}

}  // namespace
