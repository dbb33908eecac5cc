// One item, as the detail column shows it.

import { confirmDelete, tagsButton } from "../dialogs/item.js";
import { invoke, tryInvoke } from "../ipc.js";
import { secretText } from "../lib/codes.js";
import {
  breakable,
  button,
  card,
  clamped,
  copyButton,
  iconButton,
  relabel,
  tile,
  valueRow,
} from "../lib/controls.js";
import { fill, h } from "../lib/dom.js";
import { oneTimeCodeRow } from "./one_time_code.js";

const REVEAL_MS = 30_000;
const DOTS = "•".repeat(10);

/** All that the view keeps of an item. The password is fetched again for as long as it is shown. */
export function withoutSecrets({ password, totp, ...item }) {
  return { ...item, hasPassword: Boolean(password), hasTotp: Boolean(totp) };
}

// Read, and tabbed through, from the top: the item's fields, then what can be done to it, Delete last.
export function itemView(item) {
  const rows = itemRows(item).filter(Boolean);
  return h(
    "article.qx-view.stack",
    {},
    h("header.qx-item-head", {}, tile(item.title), clamped("h1", item.title)),
    item.tags.length > 0 &&
      h(
        "div.qx-chips",
        {},
        item.tags.map((tag) => h("span.qx-chip", {}, `#${tag}`)),
      ),
    rows.length > 0 && card(rows),
    h(
      "div.qx-item-actions",
      {},
      tagsButton(item),
      button("Delete", { kind: "risky", size: "small", onclick: () => confirmDelete(item) }),
    ),
  );
}

function itemRows({ id, username, sign_in_with, hasPassword, hasTotp, urls, notes }) {
  // The program puts the value on the clipboard itself, and takes it off again.
  const copy = (label, field) => copyButton(label, () => invoke("copy_secret", { id, field }));
  return [
    username && valueRow("Username", breakable(username), copy("Copy username", "username")),
    sign_in_with && valueRow("Sign in with", breakable(providerLine(sign_in_with))),
    hasPassword && passwordRow(id, copy("Copy password", "password")),
    hasTotp && oneTimeCodeRow(id, copy("Copy one-time code", "totp")),
    ...urls.map((url) => valueRow("Website", h("span.qx-address", {}, breakable(url)))),
    notes && valueRow("Notes", h("span.qx-notes", {}, notes)),
  ];
}

function providerLine({ provider_name, account }) {
  return account ? `${provider_name} · ${account}` : provider_name;
}

function passwordRow(id, copy) {
  const value = h("span.qx-password", {}, DOTS);
  const toggle = iconButton("eye", "Reveal password", {
    onclick: () => (timer ? hide() : reveal()),
  });
  let timer = null;

  async function reveal() {
    const item = await tryInvoke("get_item", { id });
    if (!item?.password || !value.isConnected) return;
    fill(value, secretText(item.password));
    relabel(toggle, "eyeOff", "Hide password");
    clearTimeout(timer);
    timer = setTimeout(hide, REVEAL_MS);
  }

  function hide() {
    clearTimeout(timer);
    timer = null;
    fill(value, DOTS);
    relabel(toggle, "eye", "Reveal password");
  }

  return valueRow("Password", value, toggle, copy);
}
