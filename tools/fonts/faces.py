"""The five font faces of the page: where each comes from, what it must cover.

Shared by the build script and its check so that both speak of the same
characters.
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
GENTIUM_DIR = '/usr/share/fonts/truetype/gentiumplus'
FONTSOURCE_DIR = os.path.join(ROOT, 'node_modules', '@fontsource-variable')


def _span(first, last):
    return set(range(first, last + 1))


# Everything a face is cut down to (where the source has it). Combining marks are
# kept so that text in decomposed form (a letter followed by U+0323 and the
# like) still draws its accents in the same face.
SHIPPED = (
    _span(0x20, 0x7E)        # Basic Latin
    | _span(0xA0, 0xFF)      # Latin-1 Supplement, no-break space to ÿ
    | _span(0x100, 0x17F)    # Latin Extended-A
    | _span(0x300, 0x36F)    # combining diacritical marks
    | _span(0x1E00, 0x1EFF)  # Latin Extended Additional: ṛ ṣ ṇ ṭ ḍ ḥ ṁ ...
    | _span(0x2000, 0x206F)  # general punctuation: dashes, quotes, bullet, ellipsis
    | {0x20AC, 0x2122, 0x2212}  # euro, trade mark, minus
)

# What every face must map, less its stated exclusions below.
SANSKRIT = 'āīūṛṝḷṣṇṅñṭḍḥṁṃśĀĪŪṚṜḶṢṆṄÑṬḌḤṀṂŚ'
PUNCTUATION = '\u00a0–—‘’“”·…×•'
REQUIRED = (
    _span(0x20, 0x7E) | _span(0xA0, 0xFF) | _span(0x100, 0x17F) | _span(0x1E00, 0x1EFF)
    | {ord(c) for c in SANSKRIT + PUNCTUATION}
)

# ŉ is a deprecated compatibility letter that Gentium does not carry.
GENTIUM_ABSENT = frozenset('ŉ')

# Gentium's licence (the Open Font License) reserves these names: a modified
# version, as our cut-down faces are, must be called something else. The
# faces go out under a family name of our own; the copyright, trademark and
# licence notices stay as the source has them.
SERIF_FAMILY = 'Selvary Serif'
GENTIUM_RESERVED = ('Gentium', 'SIL')
# Name table entries that name the font: family, subfamily, unique id, full
# name, PostScript name, typographic family and subfamily, compatible full
# name, WWS family and subfamily, variations PostScript name prefix.
FONT_NAME_IDS = (1, 2, 3, 4, 6, 16, 17, 18, 21, 22, 25)

# Cinzel's published sources lack these: the Esperanto and a few other letters of
# Latin Extended-A, and all of Latin Extended Additional but the W and Y
# letters with grave, acute and diaeresis. Among them are the dotted
# transliteration letters (ṛ ṣ ṇ ṅ ṭ ḍ ḥ ṁ ...); the page's font stacks fall back
# to Gentium for those.
CINZEL_ABSENT = frozenset(
    set('ĈĉĔĕĜĝĤĥĨĩĬĭĴĵĸŉŎŏŜŝŨũŬŭſ')
    | {chr(c) for c in range(0x1E00, 0x1F00)} - set('ẀẁẂẃẄẅỲỳ')
)


def _fontsource(family, subsets):
    return [os.path.join(FONTSOURCE_DIR, family, 'files', f'{family}-{s}-wght-normal.woff2')
            for s in subsets]


class Face:
    def __init__(self, file, family, absent, *, sources, style=None, axis=None, reserved=()):
        self.file = file            # name under fonts/
        self.family = family
        # Names the source's licence keeps for the original; when there are
        # any, the face is renamed to `family` and may name none of them.
        self.reserved = reserved
        self.absent = absent        # characters of REQUIRED the face does not map
        self.sources = sources      # packaged files the face is made from
        # Subfamily of a static face. Its OS/2 weight class stays as the source
        # has it (500 and 800 for this "book" cut); the style sheet declares 400/700.
        self.style = style
        self.axis = axis            # (min, max) of the wght axis of a variable face

    @property
    def variable(self):
        return self.axis is not None


FACES = [
    Face('SelvarySerif-Regular.woff2', SERIF_FAMILY, GENTIUM_ABSENT, reserved=GENTIUM_RESERVED,
         sources=[os.path.join(GENTIUM_DIR, 'GentiumBookPlus-Regular.ttf')], style='Regular'),
    Face('SelvarySerif-Italic.woff2', SERIF_FAMILY, GENTIUM_ABSENT, reserved=GENTIUM_RESERVED,
         sources=[os.path.join(GENTIUM_DIR, 'GentiumBookPlus-Italic.ttf')], style='Italic'),
    Face('SelvarySerif-Bold.woff2', SERIF_FAMILY, GENTIUM_ABSENT, reserved=GENTIUM_RESERVED,
         sources=[os.path.join(GENTIUM_DIR, 'GentiumBookPlus-Bold.ttf')], style='Bold'),
    # The source axis runs to 900, but the page declares the face for 400 to 700
    # and a browser clamps to that, so the heavier end is cut off.
    Face('Cinzel-Medium.woff2', 'Cinzel', CINZEL_ABSENT,
         sources=_fontsource('cinzel', ['latin', 'latin-ext']), axis=(400, 700)),
    Face('NotoSans.woff2', 'Noto Sans', frozenset(),
         sources=_fontsource('noto-sans', ['latin', 'latin-ext', 'vietnamese']), axis=(100, 900)),
]

# Weights at which the variable faces are compared with their sources.
PROBE_WEIGHTS = {'Cinzel': [400, 475, 550, 625, 700], 'Noto Sans': [100, 250, 400, 550, 700, 850, 900]}
