// Talk records of the sample pack: titles, places, verse references, slugs and
// the audio and share addresses built from them.

export const audioOrigin = 'https://audio.example.org';
export const shareOrigin = 'https://share.example.org';

const topics = [
  'the Nature of the Self', 'Humility', 'the Value of Time', 'Real Happiness', 'Tolerance',
  'the Mind and the Senses', 'Detachment', 'the Holy Name', 'Service', 'Death and Rebirth',
  'Faith', 'Simple Living', 'the Three Modes of Nature', 'Surrender', 'Gratitude', 'Anger',
  'Bhakti', 'Karma and Its Fruits', 'the Duties of a Householder', 'Good Association',
  'Knowledge and Ignorance', 'the Purpose of Human Life', 'Envy', 'Māyā', 'Prayer',
  'the Ātmā and the Body', 'Śraddhā', 'Patience in Difficulty', 'the Teacher and the Student',
  'Peace', 'Work as Worship', 'Freedom from Fear', 'the Eternal Servant',
];
const kinds = [
  'Lecture', 'Morning Walk', 'Room Conversation', 'Evening Talk', 'Sunday Lecture',
  'Initiation Lecture', 'Arrival Address', 'Questions and Answers', 'Festival Lecture',
  'Interview', 'Class', 'Public Talk', 'Garden Conversation',
];
const essays = [
  'Why We Suffer', 'Who Am I?', 'The Art of Humility', 'The Science of the Soul',
  'The Soul’s Journey', 'A Devotee’s Prayer', 'The World’s Real Problem', 'Life Is Not Meant for Sense Gratification',
  'Beyond the Body', 'The Teacher’s Mercy', 'Chant and Be Steady', 'What Is Real Knowledge?',
];
const tails = [
  'Part 1', 'Part 2', 'Part 3', 'Excerpt', 'Conversation', 'Continued', 'Hindi and English',
  'Questions', 'Short Version', 'Incomplete', 'Recording 2', 'with Translation',
];

export const places = [
  'Rome', 'London', 'Los Angeles', 'New York', 'Mumbai', 'Hyderabad', 'Vṛndāvana', 'Māyāpura',
  'Paris', 'Tokyo', 'Melbourne', 'Honolulu', 'Geneva', 'Nairobi', 'Stockholm', 'Calcutta',
  'Bhubaneswar', 'Jagannātha Purī', 'San Francisco', 'Montreal', 'Toronto', 'Frankfurt', 'Sydney',
  'Mexico City', 'Caracas', 'Tehran', 'Johannesburg', 'Auckland', 'Chicago', 'Detroit', 'Boston',
  'Dallas', 'Atlanta', 'Amsterdam', 'Hamburg', 'Delhi', 'Allahabad', 'Ahmedabad', 'Madras',
  'Gorakhpur', 'Kurukṣetra', 'Hawaii, Farm Retreat', 'Seattle', 'Denver', 'Philadelphia',
  'Berkeley, University Hall', 'Bombay, Juhu Beach', 'Lecture hall of the Arts Faculty, Madras',
];
// the longest place of the pack, 52 characters
export const longestPlace = 'Conference room of the Fine Arts Society, Trivandrum';

// the longest title of the pack, 108 characters
export const longestTitle = 'Lectures on Bhagavad-gītā, Chapter Two: The Soul Is Not the Body, and the Duty of a Householder in Kali-yuga';

const cap = (s) => s.charAt(0).toUpperCase() + s.slice(1);

// A talk title; `paren` asks for a title that ends in a parenthesised part.
export function talkTitle(r, paren) {
  let t;
  const form = r.int(0, 5);
  if (form === 0) t = `${r.pick(kinds)} on ${r.pick(topics)}`;
  else if (form === 1) t = `${r.pick(kinds)} – ${cap(r.pick(topics))}`;
  else if (form === 2) t = r.pick(essays);
  else if (form === 3) t = `${r.pick(kinds)}: ${cap(r.pick(topics))} and ${r.pick(topics)}`;
  else if (form === 4) t = `${r.pick(kinds)} at ${r.pick(places)}`;
  else t = r.pick(kinds);
  if (paren) t += ` (${r.pick(tails)})`;
  return t;
}

// Verse references: mostly two capitals, a space and dotted numbers.
export function verseRef(r) {
  const k = r.int(0, 9);
  if (k < 5) return `BG ${r.int(1, 18)}.${r.int(1, 72)}`;
  if (k < 9) return `SB ${r.int(1, 12)}.${r.int(1, 33)}.${r.int(1, 45)}`;
  return `CC ${r.pick(['Madhya', 'Antya', 'Ādi'])} ${r.int(1, 25)}.${r.int(1, 120)}`;
}

// Latin letters without their diacritics, typographic marks made plain.
export function plainLatin(s) {
  return s.normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[–—]/g, '-').replace(/[’‘]/g, "'");
}

export function slugFor(title, id, longest = 111) {
  const tail = `-${id}`;
  let body = plainLatin(title).toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  body = body.slice(0, longest - tail.length).replace(/-+$/, '');
  return body + tail;
}

// Encodes one character of a path segment, keeping only the characters that
// need no escaping in a URL path.
function encodeChar(ch) {
  return /[A-Za-z0-9\-._~]/.test(ch) ? ch : encodeURIComponent(ch).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
}

const encodeWord = (w) => [...w].map(encodeChar).join('');
// words that recording archives add to file names, used to lengthen short ones
const archiveWords = [
  'Original', 'Recording', 'Tape', 'Side', 'A', 'Restored', 'Full', 'Audio', 'Edited', 'Master', 'Copy',
  'from', 'the', 'Reel', 'Collection', 'Volume', 'Two', 'Digitised', 'Transfer', 'Mono', 'Archive',
  'Library', 'Second', 'Edition', 'Noise', 'Reduced', 'Version', 'with', 'Introduction', 'and', 'Kirtan',
];


// The audio file address of a talk (without the time fragment) whose link
// text before the seconds is exactly `base` characters long: the date, the
// title and the place as words, then archive words, then the talk number
// zero-padded to fill the last few characters.
export function audioAddress(talk, base, ext) {
  const year = talk.date.slice(0, 4);
  const dir = `${audioOrigin}/lectures/${year}/`;
  const want = base - dir.length - ext.length - '#t='.length;
  if (want < 12) throw new Error(`link of ${base} characters is too short`);
  const words = [talk.date.replace(/-/g, ''), ...talk.title.split(' ')];
  if (talk.place) words.push('-', ...talk.place.split(' '));
  words.push(...archiveWords);
  let name = '';
  for (const w of words) {
    const next = name ? `${name}%20${encodeWord(w)}` : encodeWord(w);
    if (next.length > want - 2) break;
    name = next;
  }
  name = name.replace(/(%20-)+$/, '');
  const rest = want - name.length;
  if (rest === 1) name += '_';
  else if (rest > 1) name += `_${String(talk.id).padStart(rest - 1, '0').slice(-(rest - 1))}`;
  return dir + name + ext;
}
