#!/usr/bin/python3
"""Checks the page's five WOFF2 fonts.

For each file: a WOFF2 holding one face, the expected family, style or wght
axis, a cmap that maps every required character but exactly the face's known
gaps, the default layout features of its source, and glyph outlines that match
the packaged source (for variable faces at several weights). With --css, that
the style sheet declares each file as what it is; with --data, that every
character of the content pack's texts is in the face that draws it.

Usage: check.py [DIR] [--css fonts.css] [--data data.js]   (DIR default: build/web/fonts)
"""
import argparse
import os
import re
import struct
import sys
from concurrent.futures import ProcessPoolExecutor

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from faces import FACES, FONT_NAME_IDS, PROBE_WEIGHTS, REQUIRED, ROOT, SHIPPED  # noqa: E402
import texts  # noqa: E402

# Rebuilding a variable face pins its masters to whole font units, so points
# between masters may move by up to one unit (a thousandth of an em here).
TOLERANCE = 1.5
# Features a canvas applies to Latin text without being asked: the face keeps
# each of these its source has, and kerning and mark placement in any case.
DEFAULT_FEATURES = {'kern', 'liga', 'clig', 'calt', 'rlig', 'ccmp', 'mark', 'mkmk'}
ESSENTIAL_FEATURES = {'kern', 'mark'}


def family_name(font):
    name = font['name']
    return name.getDebugName(16) or name.getDebugName(1)


def reserved_names(face, font):
    """The entries that name the font and still hold a name its source's
    licence reserves: (name id, text)."""
    found = []
    for record in font['name'].names:
        if record.nameID in FONT_NAME_IDS:
            text = record.toUnicode()
            if any(r.lower() in text.lower() for r in face.reserved):
                found.append((record.nameID, text))
    return sorted(set(found))


def features(font):
    tags = set()
    for tag in ('GSUB', 'GPOS'):
        if tag in font and font[tag].table.FeatureList:
            tags.update(r.FeatureTag for r in font[tag].table.FeatureList.FeatureRecord)
    return tags


def outline(glyphs, name):
    pen = DecomposingRecordingPen(glyphs)
    glyphs[name].draw(pen)
    return pen.value, glyphs[name].width


def deviation(a, b):
    """Largest coordinate difference between two outlines; infinite if they differ in shape."""
    (ops_a, width_a), (ops_b, width_b) = a, b
    if len(ops_a) != len(ops_b):
        return float('inf')
    worst = abs(width_a - width_b)
    for (op_a, pts_a), (op_b, pts_b) in zip(ops_a, ops_b):
        if op_a != op_b or len(pts_a) != len(pts_b):
            return float('inf')
        for p, q in zip(pts_a, pts_b):
            worst = max(worst, abs(p[0] - q[0]), abs(p[1] - q[1]))
    return worst


def compare_outlines(face, built):
    """Compares every shipped character's glyph with the source file that supplies it.

    Returns (largest deviation, [(character, weight, deviation) beyond TOLERANCE], glyphs compared).
    """
    worst, bad, compared = 0.0, [], 0
    built_cmap = built.getBestCmap()
    weights = PROBE_WEIGHTS[face.family] if face.variable else [None]
    # Earlier splits win a character both carry, as in the merge.
    seen = set()
    for path in face.sources:
        source = TTFont(path)
        chars = [c for c in sorted(source.getBestCmap()) if c in SHIPPED and c not in seen]
        seen.update(chars)
        src_cmap = source.getBestCmap()
        for weight in weights:
            loc = {'wght': weight} if weight else None
            src_glyphs, built_glyphs = source.getGlyphSet(location=loc), built.getGlyphSet(location=loc)
            for c in chars:
                if c not in built_cmap:
                    bad.append((chr(c), weight, float('inf')))
                    continue
                d = deviation(outline(src_glyphs, src_cmap[c]), outline(built_glyphs, built_cmap[c]))
                compared += 1
                worst = max(worst, d)
                if d > TOLERANCE:
                    bad.append((chr(c), weight, d))
    return worst, bad, compared


def container_problems(path):
    with open(path, 'rb') as f:
        head = f.read(8)
    if len(head) < 8 or head[:4] != b'wOF2':
        return ['not a WOFF2 file']
    flavor, = struct.unpack('>4s', head[4:8])
    if flavor == b'ttcf':
        return ['a font collection, not one face']
    return []


def check_face(face, path, report=None):
    """Returns the list of problems of the built file at `path` (empty when it is sound)."""
    problems = container_problems(path)
    if problems:
        return problems
    try:
        font = TTFont(path)
        for tag in font.keys():
            font[tag]
    except Exception as e:  # fontTools raises many kinds on a damaged file
        return [f'unreadable: {e}']
    if font.flavor != 'woff2':
        problems.append(f'flavor {font.flavor}')
    if family_name(font) != face.family:
        problems.append(f'family {family_name(font)!r}, expected {face.family!r}')
    for name_id, text in reserved_names(face, font):
        problems.append(f'name {name_id} {text!r} holds a reserved font name ({", ".join(face.reserved)})')

    if face.variable:
        axes = [(a.axisTag, a.minValue, a.maxValue) for a in font['fvar'].axes] if 'fvar' in font else []
        if axes != [('wght', *face.axis)]:
            problems.append(f'axes {axes}, expected wght {face.axis[0]}-{face.axis[1]}')
        if 'gvar' not in font:
            problems.append('no glyph variations')
    else:
        if 'fvar' in font:
            problems.append('a variable font where a static face was expected')
        style = font['name'].getDebugName(2)
        if style != face.style:
            problems.append(f'style {style!r}, expected {face.style!r}')
        selection = font['OS/2'].fsSelection
        if bool(selection & 1) != (face.style == 'Italic') or bool(selection & 32) != (face.style == 'Bold'):
            problems.append(f'italic/bold flags {selection:#x} do not match {face.style}')
    if problems:
        return problems

    cmap = font.getBestCmap()
    missing = {chr(c) for c in REQUIRED if c not in cmap}
    if missing != set(face.absent):
        lost = ''.join(sorted(missing - set(face.absent)))
        gained = ''.join(sorted(set(face.absent) - missing))
        if lost:
            problems.append(f'does not map {lost!r}')
        if gained:
            problems.append(f'now maps {gained!r}, which is listed as absent')
    extra = sorted(c for c in cmap if c not in SHIPPED)
    if extra:
        problems.append(f'{len(extra)} characters outside the shipped ranges, e.g. U+{extra[0]:04X}')

    expected = ESSENTIAL_FEATURES | (set().union(*(features(TTFont(p)) for p in face.sources)) & DEFAULT_FEATURES)
    lacking = expected - features(font)
    if lacking:
        problems.append(f'layout features lost: {sorted(lacking)}')

    worst, bad, compared = compare_outlines(face, font)
    for char, weight, d in bad[:10]:
        at = f' at weight {weight}' if weight else ''
        problems.append(f'glyph of {char!r} (U+{ord(char):04X}){at} differs from the source by {d}')
    if report is not None:
        report.update(glyphs=len(cmap), compared=compared, worst=worst,
                      absent=''.join(sorted(missing)), size=os.path.getsize(path))
    return problems


# The @font-face rules of the page's style sheet: family, file, weight, style.
FONT_FACE = re.compile(r'@font-face\s*\{([^}]*)\}')
DESCRIPTOR = re.compile(r'([a-z-]+)\s*:\s*([^;]+)')


def css_faces(css):
    """{file under fonts/: (family, weight text, style text)} of a style sheet."""
    faces = {}
    for body in FONT_FACE.findall(css):
        d = {k: v.strip() for k, v in DESCRIPTOR.findall(body)}
        src = re.search(r'url\(\s*["\']?fonts/([^)"\']+)["\']?\s*\)', d.get('src', ''))
        if src:
            faces[src.group(1)] = (d.get('font-family', '').strip('"\''), d.get('font-weight', ''),
                                   d.get('font-style', 'normal'))
    return faces


def css_problems(css):
    """Where the style sheet and the five files disagree on family, weight or style."""
    declared = css_faces(css)
    problems = []
    for face in FACES:
        if face.file not in declared:
            problems.append(f'fonts.css: no rule for {face.file}')
            continue
        family, weight, style = declared[face.file]
        if face.variable:
            want = (face.family, f'{face.axis[0]} {face.axis[1]}', 'normal')
        else:
            want = (face.family, '700' if face.style == 'Bold' else '400',
                    'italic' if face.style == 'Italic' else 'normal')
        if (family, weight, style) != want:
            problems.append(f'fonts.css: {face.file} declared as {family!r} {weight} {style}, '
                            f'the file is {want[0]!r} {want[1]} {want[2]}')
    extra = sorted(set(declared) - {f.file for f in FACES})
    problems += [f'fonts.css: rule for unknown file {name}' for name in extra]
    return problems


def coverage_problems(folder, data_path):
    """Characters of the content pack that the face drawing them lacks; also prints the planned fallbacks."""
    cmaps = {f.file: set(TTFont(os.path.join(folder, f.file)).getBestCmap()) for f in FACES}
    missing, fallback = texts.uncovered(texts.load_data(data_path), cmaps)
    if fallback:
        shown = ''.join(sorted(fallback))
        print(f'{os.path.basename(data_path)}: Cinzel texts fall back to the serif face for {shown!r}'
              f' ({sum(fallback.values())} times), as the card stacks intend')
    return [f'{os.path.basename(data_path)}: {ch!r} (U+{ord(ch):04X}) is not in {" nor ".join(stack)}; '
            f'first needed by {what}, {n} text(s) in all' for ch, stack, what, n in missing]


def _check_one(face, folder):
    path = os.path.join(folder, face.file)
    if not os.path.exists(path):
        return f'{face.file}: missing', False
    report = {}
    problems = check_face(face, path, report)
    if problems:
        return f'{face.file}: FAILED\n  ' + '\n  '.join(problems), False
    return (f'{face.file}: ok, {report["size"]} bytes, {report["glyphs"]} characters, '
            f'{report["compared"]} glyph outlines within {report["worst"]:.3f} units of the source, '
            f'absent from the required set: {report["absent"] or "nothing"}'), True


def main():
    parser = argparse.ArgumentParser(description='Checks the five WOFF2 fonts of the page tree.')
    parser.add_argument('folder', nargs='?', default=os.path.join(ROOT, 'build', 'web', 'fonts'),
                        help='the fonts folder (default: build/web/fonts)')
    parser.add_argument('--css', help='the style sheet that declares the faces')
    parser.add_argument('--data', help='a data script whose texts the faces must cover')
    args = parser.parse_args()

    failed = False
    order = sorted(FACES, key=lambda f: not f.variable)
    with ProcessPoolExecutor(max_workers=min(len(order), os.cpu_count() or 1)) as pool:
        results = dict(zip([f.file for f in order], pool.map(_check_one, order, [args.folder] * len(order))))
    for face in FACES:
        line, ok = results[face.file]
        print(line)
        failed |= not ok
    extra = []
    if args.css:
        with open(args.css, encoding='utf-8') as f:
            extra += css_problems(f.read())
    if args.data and not failed:
        extra += coverage_problems(args.folder, args.data)
    for problem in extra:
        print(problem)
    if (args.css or args.data) and not extra and not failed:
        print('style sheet and content texts: ok')
    sys.exit(1 if failed or extra else 0)


if __name__ == '__main__':
    main()
