"""A day's quote and link as the page picks them: the page's own pick module
(web/src/pick.js), run by node over the data file the program serves
(build/web/data.js). What the program says or opens is checked against it,
not against another drawing by the program's page."""

import functools
import json
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
PICK = os.path.abspath(os.path.join(HERE, "..", "..", "web", "src", "pick.js"))
BUILD = os.environ.get("SELVARY_BUILD", os.path.join(HERE, "..", "..", "build"))
DATA = os.path.abspath(os.path.join(BUILD, "web", "data.js"))

# The data file is a classic script that sets window.SV to one JSON object.
SCRIPT = r"""
import fs from 'node:fs';
import { pathToFileURL } from 'node:url';
const [pick, data, ...dates] = process.argv.slice(1);
const { pickSummary } = await import(pathToFileURL(pick));
const text = fs.readFileSync(data, 'utf8');
const sv = JSON.parse(text.slice(text.indexOf('{'), text.lastIndexOf('}') + 1));
console.log(JSON.stringify(dates.map((d) => pickSummary(d, sv))));
"""


@functools.lru_cache(maxsize=None)
def pick(date):
    """The day's summary: `text` (the quote), `link`, `title`, `when`, `id`..."""
    out = subprocess.run(["node", "--input-type=module", "-e", SCRIPT, PICK, DATA, date],
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise RuntimeError("the pick of %s: %s" % (date, out.stderr.strip()))
    return json.loads(out.stdout)[0]
