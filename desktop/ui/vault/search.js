// Which items the list shows. A filter is "all", "favorites", or "tag:" followed by a tag.

const TAG_PREFIX = "tag:";

export const tagFilter = (tag) => TAG_PREFIX + tag.toLowerCase();

/** Lower-cases the items' texts once, so that a keystroke only has to compare. */
export function indexItems(items) {
  return items.map((item) => {
    const tags = item.tags.map((tag) => tag.toLowerCase());
    const texts = [item.title.toLowerCase(), (item.username ?? "").toLowerCase(), ...tags];
    return { item, tags, texts };
  });
}

/** The indexed items that pass the filter and the search text, in their order. */
export function searchItems(index, filter, searchText) {
  const query = searchText.trim().toLowerCase();
  const [passesFilter, passesQuery] = [filterTest(filter), queryTest(query)];
  return index.filter((entry) => passesFilter(entry) && passesQuery(entry)).map(({ item }) => item);
}

function filterTest(filter) {
  if (filter === "all") return () => true;
  if (filter === "favorites") return ({ item }) => item.favorite;
  const tag = filter.slice(TAG_PREFIX.length);
  return ({ tags }) => tags.includes(tag);
}

function queryTest(query) {
  if (!query.startsWith("#")) return ({ texts }) => texts.some((text) => text.includes(query));
  const part = query.slice(1);
  return ({ tags }) => tags.some((tag) => tag.includes(part));
}
