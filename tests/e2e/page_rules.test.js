// The page's rules that need no window: searching, tags and the small formats.

import assert from "node:assert/strict";
import { test } from "node:test";
import * as format from "../../desktop/ui/lib/format.js";
import { parseTags, tagsInUse } from "../../desktop/ui/lib/tags.js";
import { indexItems, searchItems, tagFilter } from "../../desktop/ui/vault/search.js";

const ITEMS = [
  { title: "Bank", username: "Woody", favorite: true, tags: ["Zebra", "Éclair"] },
  { title: "Mail", username: null, favorite: false, tags: ["Work", "food"] },
  { title: "Woods", username: "me", favorite: false, tags: [] },
  { title: "Wiki", username: "me", favorite: true, tags: ["work", "workshop"] },
];

test("the list is narrowed by the filter and the search, and keeps its order", () => {
  for (const [filter, search, expected] of [
    ["all", "", "Bank Mail Woods Wiki"],
    ["all", "  WO ", "Bank Mail Woods Wiki"],
    ["all", "#wo", "Mail Wiki"],
    ["all", "#", "Bank Mail Wiki"],
    ["all", "null", ""],
    ["all", "bankwoody", ""],
    ["favorites", "me", "Wiki"],
    [tagFilter("WORK"), "", "Mail Wiki"],
    [tagFilter("wor"), "", ""],
  ]) {
    const found = searchItems(indexItems(ITEMS), filter, search);
    assert.equal(found.map((item) => item.title).join(" "), expected, `${filter}, "${search}"`);
  }
});

test("a tag counts once, as it was first spelled", () => {
  assert.deepEqual(parseTags(" ##Work ,work,, #, two \t words,# c#"), ["Work", "two words", "c#"]);
  assert.deepEqual(tagsInUse(ITEMS), ["Éclair", "food", "Work", "workshop", "Zebra"]);
});

test("a tile hashes whole characters and wraps at 32 bits", () => {
  assert.deepEqual(format.tileOf(""), { number: 8, letter: "?" });
  assert.deepEqual(format.tileOf(" a"), { number: 1, letter: "A" });
  assert.deepEqual(format.tileOf("🔑"), { number: 7, letter: "🔑" });
  assert.deepEqual(format.tileOf("a title long enough to overflow"), { number: 6, letter: "A" });
});

test("a secret is split into runs without losing a character", () => {
  const runs = format.secretRuns("ab e\u030112٣-🔑\nZ").map(({ kind, text }) => [kind, text]);
  assert.deepEqual(runs, [
    ["letter", "ab e\u0301"],
    ["digit", "12٣"],
    ["symbol", "-🔑"],
    ["letter", "\nZ"],
  ]);
});

test("only codes of six to eight digits are halved", () => {
  assert.deepEqual(format.spellCode("0123456"), {
    shown: "012\u20093456",
    spoken: "0 1 2, 3 4 5 6",
  });
  assert.equal(format.spellCode("012345678").shown, "012345678");
});

test("ages are rounded down", () => {
  const ages = [-5, 59, 60, 3599, 3600, 86_399].map((age) => format.relativeTime(0, age));
  assert.deepEqual(ages, [
    "just now",
    "just now",
    "1 min ago",
    "59 min ago",
    "1 h ago",
    "23 h ago",
  ]);
  assert.equal(format.relativeTime(0, 86_400), format.localTime(0));
});
