// The page designs by id. The wallpaper draws only the window design.
import { windowDesign } from './window.js';

export const designs = [windowDesign];

// The design with that id; an unknown id gives the first design.
export function designById(id) {
  return designs.find((d) => d.id === id) ?? designs[0];
}
