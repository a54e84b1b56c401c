"""The first start from a download folder under Wine, without any WebView2
runtime: it installs the copy, writes the Run value and starts the copy,
which shows the missing-runtime message; a second start ends at once; a
start with no runtime ends with 0 once the message is closed."""

import filecmp
import os
import re
import shutil
import subprocess

import wine

# Starting and ending a Windows program under Wine takes seconds; a start
# that does not end within this has hung.
START_LIMIT = 60
MESSAGE_LIMIT = 60
MISSING_RUNTIME = re.compile(
    r"^This program needs Microsoft Edge WebView2, which is part of Windows 10 and 11\. "
    r"Please install it from (https://\S+) and try again\.$")


def ends(test, p, what):
    """p's exit code; fails the test when p runs past the limit."""
    try:
        return p.wait(START_LIMIT)
    except subprocess.TimeoutExpired:
        test.fail("%s did not end within %d s" % (what, START_LIMIT))


class FirstStart(wine.Steps):
    @classmethod
    def setUpClass(cls):
        wine.need(wine.PROGRAM, "Windows program")
        cls.prefix = wine.Prefix("install")
        os.makedirs(cls.prefix.downloads, exist_ok=True)
        cls.download = os.path.join(cls.prefix.downloads, wine.INSTALLED_NAME)
        shutil.copyfile(wine.PROGRAM, cls.download)

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()

    def run_value(self):
        return self.prefix.reg_query(wine.RUN_KEY, wine.RUN_VALUE)

    def expect_message(self):
        texts, buttons = self.prefix.message(MESSAGE_LIMIT)
        self.assertEqual(len(texts), 1, texts)
        self.assertRegex(texts[0], MISSING_RUNTIME)
        self.assertEqual(list(buttons), ["OK"])
        return buttons["OK"]

    def test_1_first_start_installs_registers_and_starts_the_copy(self):
        p = self.prefix.start(self.download)
        self.assertEqual(ends(self, p, "the first start"), 0)
        self.assertTrue(os.path.isfile(self.prefix.installed), "no installed copy")
        self.assertTrue(filecmp.cmp(self.download, self.prefix.installed, shallow=False))
        # The copy writes it as it starts, after the first start has ended.
        run = wine.wait_for("the copy to write the Run value", self.run_value, START_LIMIT)
        self.assertEqual(run, '"%s"' % self.prefix.windows_path(self.prefix.installed))
        self.assertEqual(self.prefix.reg_type(wine.RUN_KEY, wine.RUN_VALUE), "REG_SZ")
        # The copy runs on, as far as the web view: it has no runtime here.
        type(self).copy = wine.wait_for("the installed copy to run", self.prefix.windows_processes, START_LIMIT)
        self.assertEqual(len(self.copy), 1)
        self.expect_message()

    def test_2_a_second_start_ends_at_once(self):
        for program in (self.download, self.prefix.installed):
            p = self.prefix.start(program)
            self.assertEqual(ends(self, p, "a second start of " + program), 0)
        self.assertEqual(self.prefix.windows_processes(), self.copy, "a second instance runs")
        self.assertTrue(filecmp.cmp(self.download, self.prefix.installed, shallow=False))

    def test_3_closing_the_missing_runtime_message_ends_the_copy(self):
        self.prefix.click(*self.expect_message())
        wine.wait_for("the copy to end", lambda: not self.prefix.windows_processes(), START_LIMIT)

    def test_4_a_start_without_runtime_writes_the_run_value_again_and_ends_with_0(self):
        out = self.prefix.run(["reg", "delete", wine.RUN_KEY, "/v", wine.RUN_VALUE, "/f"])
        self.assertEqual(out.returncode, 0)
        self.assertIsNone(self.run_value())
        p = self.prefix.start(self.prefix.installed)
        self.prefix.click(*self.expect_message())
        self.assertEqual(ends(self, p, "the start without runtime"), 0)
        self.assertEqual(self.run_value(), '"%s"' % self.prefix.windows_path(self.prefix.installed))
