"""Which characters of the content pack each font file has to draw.

The page draws every text in a CSS font stack. Where the first family of a
stack is one of ours, that face has to carry the text's characters; a
character it lacks would be drawn in some system font. The one planned
exception is the Cinzel lists of the cards, which continue with the serif
face (Selvary Serif, cut from Gentium Book Plus): letters Cinzel does not have
(the dotted transliteration capitals) are meant to come from it there.

A requirement is a tuple of font files in fallback order: the character must
be in one of them. Serif faces are chosen as CSS font matching chooses them
for the weights the cards ask for: 400 and 500 give the regular face, 600 and
700 the bold one, an italic font the italic face.
"""
import json
import re

REGULAR = 'SelvarySerif-Regular.woff2'
ITALIC = 'SelvarySerif-Italic.woff2'
BOLD = 'SelvarySerif-Bold.woff2'
CINZEL = 'Cinzel-Medium.woff2'
SANS = 'NotoSans.woff2'

# The stacks a text can be drawn in, named after where the cards use them.
SERIF_ANY = ((REGULAR,), (ITALIC,), (BOLD,))     # the quote: style 0 italic, 1 bold, the rest regular
THEME = ((SANS,), (CINZEL, REGULAR), (CINZEL, BOLD))  # sans labels; Cinzel 500 (style 3) and 600 (style 9)
TITLE = ((SANS,), (ITALIC,))                      # sans attribution; italic serif on style 9
REF = ((SANS,), (BOLD,))                          # after the title; the 600 serif part on style 9
DATE_PLACE = ((SANS,), (REGULAR,))

MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July',
          'August', 'September', 'October', 'November', 'December']

# Texts of the page itself, not of the content pack.
FIXED = [
    ('name line', 'HH VENRALD', ((CINZEL, REGULAR), (CINZEL, BOLD))),
    ('listen caption', 'SCAN TO HEAR', ((SANS,), (CINZEL, BOLD))),
    # The date badge uses Cinzel, Georgia: no serif face of ours to fall back on.
    ('month names', ''.join(MONTHS).upper(), ((CINZEL,),)),
    ('day numbers', '0123456789', ((BOLD,),)),
    ('quote marks', '\u201c\u201d', ((BOLD,),)),
    ('title separator', ' \u00b7\u00a0', TITLE + REF),
    ('date line', ' \u00b7\u2026' + 'JanFebMarAprMayJunJulAugSeptOctNovDec0123456789', DATE_PLACE),
]


def load_data(path):
    """The QuoteData object of a data script ("window.SV=" JSON ";")."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    prefix = 'window.SV='
    if not text.startswith(prefix) or not text.endswith(';'):
        raise ValueError(f'{path}: not a data script of the form window.SV=...;')
    return json.loads(text[len(prefix):-1])


def clean_title(title):
    """The title as the cards show it: one trailing parenthesised part taken off."""
    cleaned = re.sub(r'\s*\([^()]*\)\s*$', '', title).strip()
    return cleaned or title


def drawn_texts(data):
    """Yields (what, text, stacks) for every text the page draws from `data`."""
    yield from FIXED
    for day, quotes in data['lists'].items():
        for q in quotes:
            where = f'quote {q.get("id")} of {day}'
            yield f'{where}: text', q['text'], SERIF_ANY
            for key in ('theme', 'theme2'):
                label = q.get(key)
                if label:
                    # Python's upper() is the full Unicode case mapping, as the page's.
                    yield f'{where}: {key}', label.upper(), THEME
            talk = q.get('talk') or {}
            yield f'{where}: title', clean_title(talk.get('title') or ''), TITLE
            if talk.get('ref'):
                yield f'{where}: ref', talk['ref'], REF
            if talk.get('place'):
                yield f'{where}: place', talk['place'], DATE_PLACE


def uncovered(data, cmaps):
    """Characters drawn by a face that lacks them.

    `cmaps` maps a font file name to the set of code points it maps. Returns a
    list of (character, stack, first text that needs it, how many texts do),
    and a dict {character: count} of Cinzel texts that fall back to the serif face as
    intended.
    """
    missing, fallback = {}, {}
    for what, text, stacks in drawn_texts(data):
        for ch in set(text):
            for stack in stacks:
                if ord(ch) in cmaps[stack[0]]:
                    continue
                if any(ord(ch) in cmaps[f] for f in stack[1:]):
                    fallback[ch] = fallback.get(ch, 0) + 1
                    continue
                key = (ch, stack)
                if key in missing:
                    missing[key][1] += 1
                else:
                    missing[key] = [what, 1]
    return [(ch, stack, what, n) for (ch, stack), (what, n) in sorted(missing.items())], fallback
