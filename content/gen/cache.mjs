// Where the generator remembers what each picture of a tree was drawn from:
// beside the tree, never inside it (the tree is embedded as it stands).
import path from 'node:path';

export const generatorCache = (tree) => path.join(path.dirname(tree), `.${path.basename(tree)}-content-cache.json`);
