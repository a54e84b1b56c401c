#!/usr/bin/python3
"""Builds the page's five WOFF2 fonts from packaged sources.

Gentium Book Plus comes from the Debian package as three static TTFs; it is
cut down and renamed Selvary Serif (its licence reserves the original's name
for unmodified copies). Cinzel and Noto Sans come from npm as variable fonts split by
script into several files; a page that loads a face by font string alone gets
only the file covering the space, so the splits are joined into one variable
file per family: each split is pinned at every master weight, the pinned
splits of a weight are merged, and the variable font is rebuilt from those
merged masters. The result is compared with the sources glyph by glyph before
it is written.

Usage: build.py [OUT_DIR]   (default: build/web/fonts of the repository)
"""
import io
import logging
import os
import shutil
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

from fontTools import subset, varLib
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
from fontTools.merge import Merger
from fontTools.misc.fixedTools import floatToFixedToFloat
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
from fontTools.varLib.models import normalizeValue, piecewiseLinearMap

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from faces import FACES, FONT_NAME_IDS, ROOT, SHIPPED  # noqa: E402
import check  # noqa: E402


def subset_options():
    opts = subset.Options()
    # The default feature list is what a canvas applies without being asked
    # (kern, liga, calt, ccmp, locl, mark, mkmk ...).
    opts.notdef_outline = True
    opts.recalc_timestamp = False
    # The names, and the copyright, trademark and licence notices, which the
    # font's licence asks to travel with every copy.
    opts.name_IDs = [0, 1, 2, 3, 4, 5, 6, 7, 13, 14]
    return opts


def cut(font):
    """Cuts a font down to the shipped characters, in place."""
    sub = subset.Subsetter(subset_options())
    sub.populate(unicodes=SHIPPED)
    sub.subset(font)
    return font


def as_file(font):
    buf = io.BytesIO()
    font.save(buf)
    buf.seek(0)
    return buf


# --- variable faces -------------------------------------------------------

def _wght(font):
    return next(a for a in font['fvar'].axes if a.axisTag == 'wght')


def _avar(font):
    return font['avar'].segments['wght'] if 'avar' in font else {-1.0: -1.0, 0.0: 0.0, 1.0: 1.0}


def user_to_normalized(font, weight):
    """The wght coordinate of `weight` as the font's variation data sees it (after avar)."""
    a = _wght(font)
    v = normalizeValue(weight, (a.minValue, a.defaultValue, a.maxValue))
    return floatToFixedToFloat(piecewiseLinearMap(v, _avar(font)), 14)


def _denormalize(font, v):
    a = _wght(font)
    return a.defaultValue + v * ((a.defaultValue - a.minValue) if v < 0 else (a.maxValue - a.defaultValue))


def normalized_to_user(font, value):
    """The weight whose post-avar coordinate is `value`, to the nearest whole weight."""
    inverse = {v: k for k, v in _avar(font).items()}
    return round(_denormalize(font, piecewiseLinearMap(value, inverse)))


def _var_stores(font):
    for tag in ('HVAR', 'MVAR', 'GDEF'):
        if tag in font:
            store = getattr(font[tag].table, 'VarStore', None)
            if store is not None:
                yield store


def breakpoints(font):
    """Every wght coordinate where the font's variation is allowed to bend.

    Between two neighbouring breakpoints all deltas scale linearly, so masters
    at these points (within the kept range) reproduce the whole design.
    """
    points = {-1.0, 0.0, 1.0}
    for variations in font['gvar'].variations.values():
        for var in variations:
            if 'wght' in var.axes:
                points.update(var.axes['wght'])
    axis_index = [a.axisTag for a in font['fvar'].axes].index('wght')
    for store in _var_stores(font):
        for region in store.VarRegionList.Region:
            r = region.VarRegionAxis[axis_index]
            points.update((r.StartCoord, r.PeakCoord, r.EndCoord))
    return points


def master_weights(font, low, high):
    weights = {low, high}
    for p in breakpoints(font):
        w = normalized_to_user(font, p)
        if low < w < high:
            weights.add(w)
    return sorted(weights)


def merged_master(split_data, weight):
    """The splits pinned at `weight` and merged into one static font.

    Each split is read afresh from its bytes and pinned in place: cheaper than
    the deep copy the instancer otherwise makes of the whole font.
    """
    pinned = []
    for data in split_data:
        font = TTFont(io.BytesIO(data))
        instancer.instantiateVariableFont(font, {'wght': weight}, inplace=True)
        pinned.append(as_file(font))
    return Merger().merge(pinned)


def build_variable(face):
    splits = [cut(TTFont(path)) for path in face.sources]
    ref = splits[0]
    low, high = face.axis
    src_axis = _wght(ref)
    if not (src_axis.minValue <= low <= src_axis.defaultValue <= high <= src_axis.maxValue):
        raise SystemExit(f'{face.file}: range {low}-{high} does not fit the source axis')
    for other in splits[1:]:
        if breakpoints(other) != breakpoints(ref) or master_weights(other, low, high) != master_weights(ref, low, high):
            raise SystemExit(f'{face.file}: the split files vary differently; cannot join them')

    split_data = [as_file(f).getvalue() for f in splits]
    # Design coordinates are the source's normalised (post-avar) values, so the
    # rebuilt avar maps weights exactly as the source's did.
    user_points = {low, high, src_axis.defaultValue}
    user_points.update(w for w in (round(_denormalize(ref, k)) for k in _avar(ref)) if low < w < high)
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name = 'wght', 'Weight'
    axis.minimum, axis.default, axis.maximum = low, src_axis.defaultValue, high
    axis.map = [(w, user_to_normalized(ref, w)) for w in sorted(user_points)]
    doc.addAxis(axis)
    for weight in master_weights(ref, low, high):
        source = SourceDescriptor()
        source.name = f'wght{weight}'
        source.font = merged_master(split_data, weight)
        source.location = {'Weight': user_to_normalized(ref, weight)}
        doc.addSource(source)

    font, _, _ = varLib.build(doc)
    head = TTFont(face.sources[0])['head']
    font['head'].created, font['head'].modified = head.created, head.modified
    return font


# --- static faces ---------------------------------------------------------

# Where each name is written: Windows Unicode English, and Macintosh Roman,
# which older readers look at first.
NAME_PLATFORMS = ((3, 1, 0x409), (1, 0, 0))


def rename(font, face):
    """Gives a face whose source reserves its names (see faces.py) our own
    family name in every entry that names the font; the other entries, the
    notices among them, stay."""
    name = font['name']
    version = (name.getDebugName(5) or '').replace('Version ', '')
    style = face.style
    full = face.family if style == 'Regular' else f'{face.family} {style}'
    names = {
        1: face.family,
        2: style,
        3: f'{face.family} {style} {version}'.strip(),
        4: full,
        6: f'{face.family.replace(" ", "")}-{style}',
    }
    for name_id in FONT_NAME_IDS:
        name.removeNames(nameID=name_id)
    for name_id, text in names.items():
        for platform in NAME_PLATFORMS:
            name.setName(text, name_id, *platform)
    return font


def build_static(face):
    font = cut(TTFont(face.sources[0], recalcTimestamp=False))
    return rename(font, face) if face.reserved else font


def build_one(face, out_dir):
    """Builds one face, checks it, and only then puts it in place."""
    logging.basicConfig(level=logging.ERROR)
    font = build_variable(face) if face.variable else build_static(face)
    font.flavor = 'woff2'
    font.recalcTimestamp = False
    path = os.path.join(out_dir, face.file)
    # The unchecked file is kept out of the served tree, which is embedded whole.
    with tempfile.TemporaryDirectory(prefix='fonts-') as scratch:
        tmp = os.path.join(scratch, face.file)
        font.save(tmp)
        problems = check.check_face(face, tmp)
        if problems:
            return False, f'{face.file}:\n  ' + '\n  '.join(problems)
        shutil.copyfile(tmp, path + '.part')
        os.replace(path + '.part', path)
    return True, f'{face.file}: {os.path.getsize(path)} bytes'


def build(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    # The variable faces take longest; start them first so the static ones fill in.
    order = sorted(FACES, key=lambda f: not f.variable)
    with ProcessPoolExecutor(max_workers=min(len(order), os.cpu_count() or 1)) as pool:
        results = list(pool.map(build_one, order, [out_dir] * len(order)))
    for ok, message in results:
        if ok:
            print(message)
    failures = [message for ok, message in results if not ok]
    if failures:
        raise SystemExit('\n'.join(failures))
    # The served tree is embedded whole: a face left from an earlier build
    # under another name would ship too.
    for name in sorted(set(os.listdir(out_dir)) - {f.file for f in FACES}):
        if name.endswith('.woff2'):
            os.remove(os.path.join(out_dir, name))
            print(f'{name}: removed (no longer built)')


def main():
    logging.basicConfig(level=logging.ERROR)
    build(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build', 'web', 'fonts'))


if __name__ == '__main__':
    main()
