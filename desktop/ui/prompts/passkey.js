import { invoke } from "../ipc.js";
import {
  actions,
  bold,
  breakable,
  button,
  errorLine,
  hint,
  rowText,
  showError,
  submitButton,
  tile,
} from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { field, form, passwordInput } from "../lib/fields.js";
import { withoutScheme } from "../lib/format.js";
import { accountCard, answer, noticeSheet, promptSheet } from "./sheet.js";

const WORDING = {
  create: {
    title: "Save a passkey?",
    wish: " wants to create a passkey. Tindrell keeps it with your logins and syncs it to your devices.",
    declineLabel: "Use another device",
    acceptLabel: "Save passkey",
  },
  get: {
    title: "Sign in with a passkey?",
    wish: " asks you to sign in with a passkey.",
    declineLabel: "Not now",
    acceptLabel: "Sign in",
  },
};

export function lockedPasskeyNotice({ rp_id }) {
  return noticeSheet(`${rp_id} asks for a passkey`, "Unlock Tindrell to continue.");
}

export function passkeyPrompt(request) {
  const { title, wish, declineLabel, acceptLabel } = WORDING[request.kind];
  const password = passwordInput({ placeholder: "Master password", preferred: true });
  const error = errorLine();
  const buttons = [
    button(declineLabel, { onclick: () => decide(false) }),
    submitButton(acceptLabel),
  ];
  let credentialId = request.choices[0]?.credential_id ?? null;

  async function decide(accept) {
    if (accept && !password.value) {
      showError(error, "Enter your master password to confirm it's you.");
      return password.focus();
    }
    const send = () =>
      invoke("resolve_passkey", {
        id: request.id,
        accept,
        credentialId: accept ? credentialId : null,
        masterPassword: accept ? password.value : null,
      });
    if (await answer({ buttons, error }, accept, send)) return;
    password.focus();
    password.select();
  }

  return promptSheet(
    title,
    h("p", {}, bold(breakable(withoutScheme(request.origin))), wish),
    form(
      () => decide(true),
      request.kind === "create"
        ? newAccount(request)
        : choiceList(request.choices, (id) => (credentialId = id)),
      field("Confirm with your master password", password),
      error,
      actions(buttons),
    ),
  );
}

function newAccount({ rp_id, rp_name, user_name }) {
  return accountCard(rp_id, user_name || "This account", rp_name ? `${rp_name} · ${rp_id}` : rp_id);
}

function choiceList(choices, choose) {
  const choice = ({ credential_id, title, user_name }, position) =>
    h(
      "label.qx-row",
      {},
      tile(title, "small"),
      rowText(bold(breakable(user_name || title)), hint(title)),
      h("input.qx-radio", {
        type: "radio",
        name: "credential",
        checked: position === 0,
        onchange: () => choose(credential_id),
      }),
    );
  return h(
    "div.qx-card.qx-slot",
    { role: "radiogroup", "aria-label": "Passkeys" },
    choices.map(choice),
  );
}
