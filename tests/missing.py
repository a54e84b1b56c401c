"""What to do when a test lacks a tool or a build product: skip on a
developer's machine, fail in CI (CI=true), where a skip would end as a pass
that nobody reads."""

import os
import unittest


def missing(reason):
    if os.environ.get("CI") == "true":
        raise AssertionError(reason + " (a skip is a failure when CI=true)")
    raise unittest.SkipTest(reason)
