// Font family lists shared by the card renderers and the page renderer.
// Each is the text that follows weight and size in a CSS font string.
export const serifStack = '"Selvary Serif", Georgia, serif';
export const sansStack = '"Noto Sans", system-ui, sans-serif';
export const titleStack = 'Cinzel, Georgia, serif';
// The name line and the small capitals of the cards: Cinzel, then the serif list.
export const nameStack = `Cinzel, ${serifStack}`;

// A CSS font string: style (optional), weight, size in px, family list.
export function font(weight, size, family, style = '') {
  return `${style ? `${style} ` : ''}${weight} ${size}px ${family}`;
}
