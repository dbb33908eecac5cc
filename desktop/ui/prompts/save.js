import { invoke } from "../ipc.js";
import { actions, button, errorLine } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { withoutScheme } from "../lib/format.js";
import { accountCard, answer, noticeSheet, promptSheet } from "./sheet.js";

export function lockedSavesNotice() {
  return noticeSheet("Your browser asked to save a login", "Unlock Tindrell to review it.");
}

export function savePrompt(request) {
  const { title, body, acceptLabel } = wording(request);
  const error = errorLine();
  const buttons = [
    button("Not now", { onclick: () => decide(false) }),
    button(acceptLabel, { kind: "primary", onclick: () => decide(true) }),
  ];
  const decide = (accept) =>
    answer({ buttons, error }, accept, () => invoke("resolve_save", { id: request.id, accept }));
  return promptSheet(title, body, error, actions(buttons));
}

function wording({ origin, username, update, provider }) {
  const site = withoutScheme(origin).replace(/^www\./, "");
  if (provider) {
    const account = username ? `${provider} (${username})` : provider;
    return {
      title: `Signed in with ${provider}?`,
      body: h(
        "p",
        {},
        `Remember that you sign in to ${site} with ${account}. Tindrell will offer it next time.`,
      ),
      acceptLabel: "Remember",
    };
  }
  return {
    title: update ? "Update saved password?" : "Save this login?",
    body: accountCard(site, username || "No username", origin),
    acceptLabel: update ? "Update password" : "Save",
  };
}
