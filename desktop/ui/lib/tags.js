// Tags are compared without regard to case; the spelling met first is the one that is kept.

const alphabetical = new Intl.Collator(undefined, { sensitivity: "base" }).compare;

function distinct(tags) {
  const byLowerCase = new Map();
  for (const tag of tags) {
    if (!byLowerCase.has(tag.toLowerCase())) byLowerCase.set(tag.toLowerCase(), tag);
  }
  return [...byLowerCase.values()];
}

/** Reads the comma-separated tags that a user typed. */
export function parseTags(text) {
  const tidy = (piece) => piece.trim().replace(/^#+/, "").trim().replace(/\s+/g, " ");
  return distinct(text.split(",").map(tidy).filter(Boolean));
}

/** Every tag that the items use, once, in alphabetical order. */
export function tagsInUse(items) {
  return distinct(items.flatMap((item) => item.tags)).sort(alphabetical);
}
