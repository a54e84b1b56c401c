"""The font checker against broken copies of the built fonts.

The built files themselves are checked by `check.py` in `make test-fonts`;
these tests show that each kind of fault in a font, in the style sheet or in
the content pack's coverage is caught and named.
"""
import json
import logging
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'tools', 'fonts'))

from fontTools import subset  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402
from fontTools.varLib import instancer  # noqa: E402

import build  # noqa: E402
import check  # noqa: E402
import texts  # noqa: E402
from faces import FACES, FONT_NAME_IDS, Face  # noqa: E402

logging.getLogger('fontTools').setLevel(logging.ERROR)

FONTS = os.path.join(ROOT, 'build', 'web', 'fonts')
FACE = {f.file: f for f in FACES}
REGULAR, ITALIC, BOLD = (FACE[n] for n in (texts.REGULAR, texts.ITALIC, texts.BOLD))
CINZEL, SANS = FACE[texts.CINZEL], FACE[texts.SANS]


def built(face):
    return TTFont(os.path.join(FONTS, face.file))


def without(face, chars):
    """The built face cut down so that it no longer maps `chars`."""
    font = built(face)
    opts = subset.Options()
    opts.notdef_outline = True
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=[c for c in font.getBestCmap() if chr(c) not in chars])
    sub.subset(font)
    return font


def with_extra(face, char, source):
    """The face cut from its source with one character beyond the shipped ranges."""
    font = TTFont(source)
    sub = subset.Subsetter(build.subset_options())
    sub.populate(unicodes=set(check.SHIPPED) | {ord(char)})
    sub.subset(font)
    return build.rename(font, face) if face.reserved else font


def renamed(face, family):
    font = built(face)
    for rec in font['name'].names:
        if rec.nameID in (1, 16):
            rec.string = family
    return font


def named(face, name_id, text):
    """The built face with one name table entry set to `text`."""
    font = built(face)
    font['name'].setName(text, name_id, 3, 1, 0x409)
    return font


def moved_part(face, char, dx):
    """A static face with one point, or the first component, of a glyph moved."""
    font = built(face)
    glyph = font['glyf'][font.getBestCmap()[ord(char)]]
    if glyph.isComposite():
        glyph.components[0].x += dx
    else:
        glyph.coordinates[0] = (glyph.coordinates[0][0] + dx, glyph.coordinates[0][1])
    return font


def raw(face):
    with open(os.path.join(FONTS, face.file), 'rb') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def bent_delta(face, char, dy):
    """A variable face whose glyph varies differently: one delta of one point changed."""
    font = built(face)
    var = font['gvar'].variations[font.getBestCmap()[ord(char)]][0]
    i = next(k for k, c in enumerate(var.coordinates) if c is not None)
    x, y = var.coordinates[i]
    var.coordinates[i] = (x, y + dy)
    return font


def pinned(face, weight):
    return instancer.instantiateVariableFont(built(face), {'wght': weight})


def without_kerning(face):
    font = built(face)
    gpos = font['GPOS'].table
    keep = [r for r in gpos.FeatureList.FeatureRecord if r.FeatureTag != 'kern']
    index = {id(r): i for i, r in enumerate(gpos.FeatureList.FeatureRecord)}
    remap = {index[id(r)]: j for j, r in enumerate(keep)}
    gpos.FeatureList.FeatureRecord = keep
    gpos.FeatureList.FeatureCount = len(keep)
    for script in gpos.ScriptList.ScriptRecord:
        systems = [script.Script.DefaultLangSys] + [l.LangSys for l in script.Script.LangSysRecord]
        for sys_ in filter(None, systems):
            sys_.FeatureIndex = [remap[i] for i in sys_.FeatureIndex if i in remap]
            sys_.FeatureCount = len(sys_.FeatureIndex)
    return font


def latin_only(face):
    """What a build that forgot the latin-ext split would have produced."""
    return build.build_variable(Face(face.file, face.family, face.absent,
                                     sources=face.sources[:1], axis=face.axis))


def save(font, path, flavor='woff2'):
    font.flavor = flavor
    font.save(path)


class BrokenFontFiles(unittest.TestCase):
    # (what is wrong, face the file is checked as, makes the file, problem the checker must name)
    CASES = [
        ('a plain TrueType file', REGULAR, lambda p: save(built(REGULAR), p, flavor=None), r'not a WOFF2 file'),
        ('a WOFF2 font collection', REGULAR,
         lambda p: write(p, b'wOF2ttcf' + bytes(40)), r'a font collection, not one face'),
        ('a truncated file', SANS,
         lambda p: write(p, raw(SANS)[:3000]), r'unreadable: '),
        ('the italic file in place of the regular one', REGULAR,
         lambda p: save(built(ITALIC), p), r"style 'Italic', expected 'Regular'"),
        ('the regular file in place of the bold one', BOLD,
         lambda p: save(built(REGULAR), p), r"style 'Regular', expected 'Bold'"),
        ('another family', SANS, lambda p: save(renamed(SANS, 'Noto Serif'), p), r"family 'Noto Serif'"),
        ('the source family kept', BOLD, lambda p: save(renamed(BOLD, 'Gentium Book Plus'), p),
         r"family 'Gentium Book Plus', expected 'Selvary Serif'"),
        ('a reserved name left in the full name', REGULAR, lambda p: save(named(REGULAR, 4, 'Gentium Book Plus'), p),
         r"name 4 'Gentium Book Plus' holds a reserved font name"),
        ('a reserved name in the PostScript name', ITALIC, lambda p: save(named(ITALIC, 6, 'SILSerif-Italic'), p),
         r"name 6 'SILSerif-Italic' holds a reserved font name"),
        ('transliteration letters cut away', ITALIC,
         lambda p: save(without(ITALIC, 'ṣṆ'), p), r"does not map 'Ṇṣ'"),
        ('dashes and quotes cut away', REGULAR,
         lambda p: save(without(REGULAR, '—“'), p), r"does not map '—“'"),
        ('a character beyond the shipped ranges', REGULAR,
         lambda p: save(with_extra(REGULAR, 'α', REGULAR.sources[0]), p), r'1 characters outside the shipped ranges, e.g. U\+03B1'),
        ('kerning dropped', BOLD, lambda p: save(without_kerning(BOLD), p), r"layout features lost: \['kern'\]"),
        ('a changed outline in a static face', BOLD,
         lambda p: save(moved_part(BOLD, 'ā', 12), p), r"glyph of 'ā' \(U\+0101\) differs from the source by 12"),
        ('a changed simple glyph in a static face', REGULAR,
         lambda p: save(moved_part(REGULAR, 'o', -7), p), r"glyph of 'o' \(U\+006F\) differs from the source by 7"),
        ('a static instance where the variable face belongs', SANS,
         lambda p: save(pinned(SANS, 400), p), r'axes \[\], expected wght 100-900'),
        ('a changed variation of a glyph', CINZEL,
         lambda p: save(bent_delta(CINZEL, 'R', 40), p), r"glyph of 'R' \(U\+0052\) at weight 700 differs"),
        ('the latin-ext split left out of the join', CINZEL,
         lambda p: save(latin_only(CINZEL), p), r"does not map '[^']*Ā[^']*Ī[^']*Ś[^']*'"),
    ]

    def test_each_fault_is_named(self):
        with tempfile.TemporaryDirectory() as tmp:
            for what, face, make, expected in self.CASES:
                with self.subTest(what):
                    path = os.path.join(tmp, face.file)
                    make(path)
                    problems = check.check_face(face, path)
                    self.assertTrue(any(re.search(expected, p) for p in problems),
                                    f'{what}: expected /{expected}/ among {problems}')

    def test_a_variation_change_between_masters_is_seen_at_the_probe_weights(self):
        # A delta that only matters in the middle of the range: a glyph of a
        # wrongly joined master would look right at the ends.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, SANS.file)
            save(bent_delta(SANS, 'g', 30), path)
            problems = check.check_face(SANS, path)
        weights = {int(m.group(1)) for p in problems for m in [re.search(r"'g' .* at weight (\d+)", p)] if m}
        self.assertTrue(weights, problems)
        self.assertTrue(weights - {100, 400, 900}, f'only seen at {weights}')


class BuildStep(unittest.TestCase):
    def test_a_face_is_put_in_place_only_when_it_passes_its_check(self):
        wrong = Face(BOLD.file, BOLD.family, BOLD.absent | {'ā'}, sources=BOLD.sources, style='Bold',
                     reserved=BOLD.reserved)
        with tempfile.TemporaryDirectory() as out:
            path = os.path.join(out, BOLD.file)
            write(path, b'old')
            ok, message = build.build_one(wrong, out)
            self.assertFalse(ok)
            self.assertRegex(message, r"now maps 'ā', which is listed as absent")
            self.assertEqual(os.listdir(out), [BOLD.file])
            with open(path, 'rb') as f:
                self.assertEqual(f.read(), b'old')
            # The sound face replaces it, the same bytes as every other build.
            self.assertEqual(build.build_one(BOLD, out), (True, f'{BOLD.file}: {len(raw(BOLD))} bytes'))
            self.assertEqual(os.listdir(out), [BOLD.file])
            with open(path, 'rb') as f:
                self.assertEqual(f.read(), raw(BOLD))


class ReservedFontNames(unittest.TestCase):
    """The serif faces are cut from Gentium Book Plus, whose licence reserves
    its names ("Gentium", "SIL") for the original: our modified faces, and the
    page that names them, use a name of our own."""

    RESERVED = ('gentium', 'sil')

    def test_built_faces_name_no_reserved_name(self):
        serif = [f for f in FACES if f.sources[0].startswith('/usr/share/fonts/truetype/gentiumplus/')]
        self.assertEqual(len(serif), 3)
        for face in serif:
            with self.subTest(face.file):
                self.assertFalse(any(r in face.file.lower() for r in self.RESERVED), face.file)
                font, source = built(face), TTFont(face.sources[0])
                names = {(r.nameID, r.platformID): r.toUnicode() for r in font['name'].names}
                self.assertEqual(names[(1, 3)], 'Selvary Serif')
                for (name_id, _), text in names.items():
                    if name_id in FONT_NAME_IDS:
                        self.assertFalse(any(r in text.lower() for r in self.RESERVED), (name_id, text))
                # The copyright and licence notices stay as the source gives them.
                for name_id in (0, 13, 14):
                    self.assertEqual(font['name'].getDebugName(name_id), source['name'].getDebugName(name_id))

    def test_page_names_no_reserved_family(self):
        files = [os.path.join(ROOT, 'web', 'fonts.css'), os.path.join(ROOT, 'web', 'index.html')]
        for folder, _, names in os.walk(os.path.join(ROOT, 'web', 'src')):
            files += [os.path.join(folder, n) for n in names if n.endswith('.js')]
        self.assertGreater(len(files), 10)
        for path in files:
            with open(path, encoding='utf-8') as f:
                self.assertNotIn('gentium', f.read().lower(), path)


class StyleSheet(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(ROOT, 'web', 'fonts.css'), encoding='utf-8') as f:
            self.css = f.read()

    def test_page_style_sheet_matches_the_files(self):
        self.assertEqual(check.css_problems(self.css), [])

    def test_disagreements_are_named(self):
        cases = [
            ('bold declared at 400', ('font-weight:700', 'font-weight:400'),
             r'SelvarySerif-Bold.woff2 declared as .* 400 normal'),
            ('italic declared upright', ('font-weight:400;font-style:italic', 'font-weight:400;font-style:normal'),
             r'SelvarySerif-Italic.woff2 declared as .* 400 normal, the file is .* 400 italic'),
            ('Cinzel range beyond the file', ('font-weight:400 700', 'font-weight:400 900'),
             r'Cinzel-Medium.woff2 declared as .* 400 900'),
            ('a file renamed', ('NotoSans.woff2', 'NotoSans-Regular.woff2'), r'no rule for NotoSans.woff2'),
            ('family misspelt', ('"Cinzel"', '"Cinzel Decorative"'), r"declared as 'Cinzel Decorative'"),
        ]
        for what, (old, new), expected in cases:
            with self.subTest(what):
                self.assertIn(old, self.css)
                problems = check.css_problems(self.css.replace(old, new, 1))
                self.assertTrue(any(re.search(expected, p) for p in problems), problems)


def quote(qid, text='Plain words.', theme='Faith', theme2=None, title='A talk', ref=None, place='Here'):
    return {'id': qid, 'text': text, 'theme': theme, 'theme2': theme2, 'link': '',
            'talk': {'id': 1, 'title': title, 'ref': ref, 'date': '1996-03-05', 'place': place, 'share': ''}}


class ContentCoverage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cmaps = {f.file: set(built(f).getBestCmap()) for f in FACES}

    def uncovered(self, *quotes):
        return texts.uncovered({'lists': {'03-05': list(quotes)}}, self.cmaps)

    def test_transliterated_texts_are_covered(self):
        missing, fallback = self.uncovered(
            quote(1, 'Kṛṣṇa’s “jñāna” — ḍḥ ṭ ṅ ṁ ś Ā Ī Ś Ṭ… ūṇ · x\u00a0y', theme='Kṛṣṇa & Devotees',
                  theme2='Śraddhā', title='Ṛṣi talk (Vṛndāvana)', ref='ŚB 1.2.3', place='Māyāpur'))
        self.assertEqual(missing, [])
        # Cinzel has no dotted capitals: the card stacks take them from the serif face.
        self.assertEqual(set(fallback), set('ṚṢṆ'))

    def test_each_text_is_checked_in_the_faces_that_draw_it(self):
        # (field, value, faces that must report the character)
        cases = [
            ('text', 'ॐ', {(texts.REGULAR,), (texts.ITALIC,), (texts.BOLD,)}),
            ('theme', 'Ωmega', {(texts.SANS,), (texts.CINZEL, texts.REGULAR), (texts.CINZEL, texts.BOLD)}),
            ('theme2', 'Ωmega', {(texts.SANS,), (texts.CINZEL, texts.REGULAR), (texts.CINZEL, texts.BOLD)}),
            ('title', 'Talk ॐ again', {(texts.SANS,), (texts.ITALIC,)}),
            ('ref', 'ॐ 1.2', {(texts.SANS,), (texts.BOLD,)}),
            ('place', 'ॐ town', {(texts.SANS,), (texts.REGULAR,)}),
        ]
        for field, value, stacks in cases:
            with self.subTest(field):
                q = quote(7)
                if field in ('title', 'ref', 'place'):
                    q['talk'][field] = value
                else:
                    q[field] = value
                missing, _ = self.uncovered(quote(6), q)
                self.assertEqual({s for _, s, _, _ in missing}, stacks)
                self.assertTrue(all(what == f'quote 7 of 03-05: {field}' for *_, what, _ in missing), missing)

    def test_labels_are_checked_upper_cased(self):
        # ŉ is in Noto Sans, but the label is drawn upper-cased: ʼN, whose
        # apostrophe letter no face carries.
        missing, _ = self.uncovered(quote(3, theme='ŉ'))
        self.assertEqual({ch for ch, *_ in missing}, {'\u02bc'})

    def test_trailing_parenthesised_part_of_a_title_is_not_drawn(self):
        self.assertEqual(self.uncovered(quote(4, title='Talk (ॐ)'))[0], [])
        self.assertNotEqual(self.uncovered(quote(4, title='(ॐ) talk'))[0], [])
        self.assertEqual(texts.clean_title('  (only) '), '  (only) ')

    def test_counts_and_first_user_are_reported_from_a_data_file(self):
        data = {'days': ['03-05'], 'photos': [], 'lists': {'03-05': [quote(1), quote(2, 'a ॐ'), quote(3, 'ॐ b')]}}
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, 'data.js')
            with open(path, 'w', encoding='utf-8') as f:
                f.write('window.SV=' + json.dumps(data, ensure_ascii=False, separators=(',', ':')) + ';')
            problems = check.coverage_problems(FONTS, path)
            self.assertEqual(len(problems), 3, problems)
            self.assertTrue(all("'ॐ' (U+0950)" in p and 'first needed by quote 2 of 03-05: text, 2 text(s)' in p
                                for p in problems), problems)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(json.dumps(data))
            with self.assertRaisesRegex(ValueError, 'not a data script'):
                check.coverage_problems(FONTS, path)


if __name__ == '__main__':
    unittest.main()
