// Quote texts for the sample pack: a small sentence grammar over word lists of
// our own, sprinkled with transliterated Sanskrit terms, em dashes and quoted
// sayings, so the card sees the same kinds of text as the real collection.

export const longestText = 341;
const cap = (s) => s.charAt(0).toUpperCase() + s.slice(1);

// term, plain-English sense
const terms = [
  ['ātmā', 'the self'], ['dharma', 'one’s duty'], ['karma', 'work done for its fruit'],
  ['jñāna', 'knowledge'], ['bhakti', 'loving service'], ['māyā', 'that which is not'],
  ['saṁsāra', 'the round of birth and death'], ['śāstra', 'scripture'], ['sādhu', 'a saintly person'],
  ['prasāda', 'mercy'], ['ahaṅkāra', 'false ego'], ['prakṛti', 'nature'], ['puruṣa', 'the enjoyer'],
  ['guṇa', 'a quality of nature'], ['śānti', 'peace'], ['duḥkha', 'distress'], ['saṅga', 'company'],
  ['vairāgya', 'detachment'], ['tapasya', 'austerity'], ['amṛta', 'nectar'], ['hṛdaya', 'the heart'],
  ['viṣaya', 'the objects of the senses'], ['jīva', 'the living being'], ['sevā', 'service'],
  ['kīrtana', 'singing together'], ['yajña', 'sacrifice'], ['mokṣa', 'liberation'], ['rūpa', 'form'],
  ['paṇḍita', 'a learned man'], ['śaraṇa', 'shelter'], ['ṭīkā', 'a commentary'], ['sūtra', 'a short rule'],
];
// capitalised terms: what can teach, and what is to be realised
const teachers = ['Śāstra', 'The Īśopaniṣad', 'Every Upaniṣad', 'The Ṭīkā of the verse', 'Āyurveda', 'The Gītā'];
const realities = ['Ātmā', 'Īśvara', 'Ānanda', 'Śraddhā', 'Āśrama life', 'Ṭhākura-sevā'];

const people = [
  'the devotee', 'the living entity', 'one who is wise', 'the sincere student', 'the conditioned soul',
  'the learned man', 'the real sādhu', 'the teacher', 'the humble person', 'the materialist',
  'everyone', 'such a person', 'the foolish man', 'the gentleman', 'the jīva', 'the paṇḍita',
  'the householder', 'the renunciant', 'the seeker', 'the honest man',
];
const peopleA = [
  'a devotee', 'a wise man', 'a sincere student', 'a humble person', 'a real sādhu', 'a learned man',
  'a gentleman', 'a householder', 'a true friend', 'a disciple',
];
const virtues = [
  'humility', 'patience', 'tolerance', 'real knowledge', 'devotional service', 'gratitude', 'mercy',
  'truthfulness', 'simplicity', 'detachment', 'faith', 'compassion', 'forgiveness', 'cleanliness',
  'self-control', 'determination', 'enthusiasm', 'surrender', 'prayer', 'good association', 'vairāgya',
  'śraddhā', 'bhakti', 'jñāna', 'sevā',
];
const vices = [
  'anger', 'envy', 'greed', 'lust', 'pride', 'false ego', 'illusion', 'laziness', 'hypocrisy',
  'the desire for fame', 'ahaṅkāra', 'duḥkha', 'material attachment',
];
const things = [
  'the mind', 'the senses', 'material life', 'spiritual life', 'happiness', 'suffering', 'time',
  'death', 'the body', 'the heart', 'the world', 'this human form of life', 'saṁsāra', 'māyā',
  'the tongue', 'family life', 'old age', 'a moment of time', 'the Ātmā', 'prakṛti',
];
const adjectives = [
  'temporary', 'eternal', 'peaceful', 'free', 'humble', 'steady', 'sincere', 'pure', 'joyful',
  'satisfied', 'fearless', 'grateful', 'restless', 'bewildered', 'unhappy', 'tolerant', 'simple',
];
const vp3 = [
  'cannot be happy', 'becomes free from anxiety', 'is never disturbed', 'sees everyone equally',
  'forgets his real position', 'becomes a slave of the senses', 'remains peaceful in all circumstances',
  'is bound by the laws of nature', 'gradually becomes purified', 'does not waste a moment',
  'understands the value of time', 'never envies anyone', 'is always satisfied', 'is never alone',
  'thinks he is the controller', 'tolerates like a tree', 'gives respect to others and expects none',
  'hears with attention', 'does his duty without complaint', 'finds shelter in the holy name',
  'becomes fearless', 'is dear to everyone', 'learns to serve', 'lives simply and thinks highly',
];
const vpBase = [
  'control the mind', 'serve with humility', 'give up envy', 'chant sincerely',
  'hear from the right source', 'accept a bona fide teacher', 'give up the desire to be the enjoyer',
  'be tolerant', 'speak the truth', 'live simply', 'offer your work', 'remember the Lord',
  'respect everyone', 'keep good company', 'be grateful for what you have', 'follow the rules',
  'read the śāstra every day', 'take prasāda', 'rise early', 'give up lamentation',
];
const results = [
  'everything else will follow', 'peace will come of itself', 'you will be happy',
  'the mind will become your friend', 'there is no question of fear', 'you will see the difference',
  'māyā cannot touch you', 'your life will be perfect', 'the heart becomes clean',
  'you will not be disturbed', 'the senses will follow', 'the whole world will look different',
  'your progress is assured', 'the Lord will guide you from within',
];
const predicates = [
  'the beginning of wisdom', 'the real wealth of a human being', 'the first step toward peace',
  'the sign of a great soul', 'not a matter of sentiment',
  'the ornament of the learned', 'the test of sincerity',
  'the secret of a happy life', 'the door to liberation', 'the fruit of good association',
  'the only real shelter', 'the mother of all virtues', 'the friend of the sincere',
];
const vicePredicates = [
  'the root of all misery', 'the enemy of the conditioned soul', 'a symptom of ignorance',
  'the thief of peace', 'the door to bondage', 'the disease of the heart', 'the fruit of bad association',
];
const troubles = ['restless', 'bewildered', 'unhappy', 'afraid', 'lonely', 'dissatisfied', 'anxious'];
const meanings = [
  'to accept that we are not the controller', 'to see others as more important than oneself',
  'to act without selfish motive', 'to serve without expecting anything in return',
  'to hear and then to act', 'to be steady in happiness and distress', 'to know who I am',
  'to give up what is unfavourable and accept what is favourable', 'to live for others',
  'to depend on the Lord and not on our own strength', 'to be satisfied with what comes of itself',
];
const similes = [
  ['the sun is never covered by a cloud', 'the soul is never touched by matter'],
  ['a lotus stays dry on the water', 'a devotee lives in the world without being stained by it'],
  ['fire burns whatever is put into it', 'the holy name burns away all reactions'],
  ['a tree gives shade even to the man who cuts it', 'a sādhu is kind even to his enemies'],
  ['a child trusts his mother', 'the devotee trusts the Lord'],
  ['the river runs to the sea', 'the jīva longs for its eternal home'],
  ['a driver controls the horses with the reins', 'the intelligence must control the senses'],
  ['a dream ends when we wake up', 'saṁsāra ends when knowledge dawns'],
  ['gold is tested in fire', 'faith is tested in difficulty'],
];
const sayings = [
  'I am not this body', 'Be humbler than a blade of grass', 'Time and tide wait for no man',
  'Simple living and high thinking', 'Service is the essence of life', 'The mind is a good servant but a bad master',
  'Whatever you do, do it as an offering', 'Let the senses be engaged, not starved',
  'Hear first, then speak', 'Ask, and it will be given',
];
const imperatives = [
  'chant and hear', 'serve and be happy', 'be patient', 'take shelter', 'work honestly',
  'stay in good company', 'read carefully', 'think of the Lord', 'be kind to all', 'give thanks',
];
const digitStarts = [
  '24 hours a day the mind is busy with something; engage it in service',
  '16 rounds of chanting is not a burden but a shelter',
  '108 beads on the string remind us that every moment counts',
  '5,000 years ago this knowledge was spoken, and it is as fresh today',
  '2 things are needed: sincerity and patience',
  '4 rules keep the life clean and the mind steady',
  '3 modes of nature bind the living being; bhakti sets him free',
  '10 minutes of honest prayer are worth more than hours of show',
];
const quotedStarts = [
  '"Who am I?" This is the first question of real life',
  '"I am the servant of the servant" is the real identity of the jīva',
  '"What is my duty?" Ask this sincerely and the answer will come',
  '"Why do I suffer?" Because I have forgotten who I am',
  '"Thank you" is a prayer when it comes from the heart',
];

const one = {
  // sentences that open with the one-letter words "A" or "I"
  A: (r) => `${cap(r.pick(peopleA))} ${r.pick(vp3)}.`,
  I: (r) => r.pick([
    `I am not this body; I am ${r.pick(['ātmā', 'spirit soul', 'the eternal servant'])}.`,
    `I want you to be ${r.pick(adjectives)}, that is all.`,
    `I have come to give you something practical: ${r.pick(vpBase)}.`,
    `I do not say give up everything; I say ${r.pick(vpBase)}.`,
    `I am simply repeating what the śāstra says.`,
  ]),
};

const forms = [
  (r) => {
    const v = r.pick(virtues);
    const p = r.pick(predicates);
    return p.includes(v) ? `${cap(v)} is ${predicates[0]}.` : `${cap(v)} is ${p}.`;
  },
  (r) => `${cap(r.pick(people))} who ${r.pick(vp3)} ${r.pick(vp3)}.`,
  (r) => `If you ${r.pick(vpBase)}, ${r.pick(results)}.`,
  (r) => `${cap(r.pick(virtues))} means ${r.pick(meanings)}.`,
  (r) => {
    const [t, g] = r.pick(terms);
    return r.chance(0.5) ? `The word “${t}” means ${g}.` : `${cap(t)} means ${g}—nothing more, nothing less.`;
  },
  (r) => `We are not this body; we are ${r.pick(['ātmā', 'spirit', 'eternal servants', 'part of the whole'])}.`,
  (r) => `${cap(r.pick(people))} cannot ${r.pick(vpBase)} without ${r.pick(virtues)}.`,
  (r) => `Without ${r.pick(virtues)}, ${r.pick(people)} ${r.pick(vp3)}.`,
  (r) => `Do not ${r.pick(['waste time', 'envy anyone', 'speak harshly', 'be proud', 'lament for the past', 'fear the future'])}; ${r.pick(imperatives)}.`,
  (r) => {
    const [a, b] = r.pick(similes);
    return `As ${a}, so ${b}.`;
  },
  (r) => `It is not that ${r.pick(things)} is bad; the problem is ${r.pick(vices)}.`,
  (r) => `There is no ${r.pick(virtues)} without ${r.pick(virtues)}.`,
  (r) => `${cap(r.pick(virtues))} and ${r.pick(virtues)} go together—one cannot have one without the other.`,
  (r) => `${r.pick(teachers)} teaches that ${r.pick(things)} is ${r.pick(adjectives)}.`,
  (r) => `${r.pick(realities)} is not a matter of belief; it is a matter of ${r.pick(['realisation', 'practice', 'experience'])}.`,
  (r) => `Real ${r.pick(virtues)} is to ${r.pick(vpBase)}.`,
  (r) => `Why are we ${r.pick(troubles)}? Because we ${r.pick(['forget who we are', 'think we are the controllers', 'want to enjoy separately', 'do not hear from the right source', 'are attached to the body'])}.`,
  (r) => `“${r.pick(sayings)}”—this is the whole philosophy in one line.`,
  (r) => `The śāstra says, “${r.pick(sayings)}.”`,
  (r) => `${cap(r.pick(vices))} is ${r.pick(vicePredicates)}.`,
  (r) => `${cap(r.pick(things))} is ${r.pick(adjectives)}, but the soul is ${r.pick(['eternal', 'full of knowledge', 'full of bliss', 'never born'])}.`,
  (r) => `Everyone wants to be ${r.pick(adjectives)}, but no one wants to ${r.pick(vpBase)}.`,
  (r) => `Sometimes ${r.pick(people)} ${r.pick(vp3)}; that is the nature of ${r.pick(things)}.`,
  (r) => `Just ${r.pick(vpBase)} and ${r.pick(vpBase)}; that is ${r.pick(predicates)}.`,
  (r) => `You may call it ${r.pick(terms)[0]} or you may call it ${r.pick(virtues)}, but the point is the same.`,
  (r) => `Therefore ${r.pick(people)} ${r.pick(vp3)}.`,
  (r) => `This is called ${r.pick(terms)[0]}.`,
];

// Short sayings, so that brief quotes of every length from the shortest up exist.
const shortSayings = [
  'Be humble; be kind.', 'Serve and be happy.', 'Time is very short.', 'Chant and be happy.',
  'Hear, then speak.', 'Be a servant first.', 'Life is for service.', 'Māyā is very strong.',
  'Simple living is best.', 'The soul is eternal.', 'Bhakti is natural to us.',
  'Tolerate and go on serving.', 'Do not waste a moment.', 'Śraddhā is the first step.',
  'Humility makes one strong.', 'The mind must be engaged.', 'Everything is meant for service.',
  'Real peace is in surrender.', 'Pride is the great obstacle.', 'Ātmā is never touched by matter.',
];

// Sentences that may open a text without starting with a one-letter word,
// a digit or a quotation mark (those openings are rationed separately).
function plainSentence(r) {
  for (;;) {
    const s = r.chance(0.08) ? r.pick(shortSayings) : r.pick(forms)(r);
    if (!/^([AI] |[0-9"])/.test(s)) return s;
  }
}

function firstSentence(r, opening) {
  if (opening === 'one') return one[r.pick(['A', 'A', 'I'])](r);
  if (opening === 'digit') return `${r.pick(digitStarts)}.`;
  if (opening === 'quote') return `${r.pick(quotedStarts)}.`;
  return plainSentence(r);
}

const anySentence = (r) => (r.chance(0.1) ? r.pick(shortSayings) : r.pick(forms)(r));

// A text of exactly `length` characters whose first sentence is of the kind
// `opening` ('plain', 'one', 'digit' or 'quote'): sentences are added while
// there is room for more, and the last one is searched for among fresh
// sentences of exactly the length that is left.
export function quoteText(r, length, opening = 'plain') {
  if (length > longestText) throw new Error(`a text of ${length} characters is too long`);
  for (let attempt = 0; attempt < 20000; attempt++) {
    let text = firstSentence(r, opening);
    if (text.length === length) return text;
    if (text.length > length - 18) continue;
    for (let tries = 0; length - text.length > 80 && tries < 60; tries++) {
      const s = anySentence(r);
      if (text.length + 1 + s.length <= length - 19) text += ` ${s}`;
    }
    const need = length - text.length - 1;
    for (let k = 0; k < 400; k++) {
      const s = anySentence(r);
      if (s.length === need) return `${text} ${s}`;
    }
  }
  throw new Error(`no text of ${length} characters opening with a ${opening} sentence`);
}
