// The form for a new login.

import { invoke, tryInvoke } from "../ipc.js";
import { attempt, button, errorLine, submitButton } from "../lib/controls.js";
import { h } from "../lib/dom.js";
import { addressInput, field, form, monoInput, option, select, textInput } from "../lib/fields.js";
import { parseTags } from "../lib/tags.js";
import { render } from "../router.js";

const GENERATED_LENGTH = 24;
const PROVIDER_HINT = "For sites where you use Google, Apple… instead of a password.";

export function editorView({ onCancel }) {
  const inputs = {
    title: textInput({ preferred: true }),
    username: textInput({ spellcheck: "false" }),
    password: monoInput(),
    website: addressInput({ placeholder: "https://example.com" }),
    totp: monoInput({ placeholder: "otpauth://totp/… or base32 secret" }),
    tags: textInput({ placeholder: "work, finance" }),
    provider: providerChoice(),
    account: textInput({ placeholder: "Account used with the provider (optional)" }),
  };
  const error = errorLine();
  const submit = submitButton("Save");

  const generate = () =>
    attempt({ error }, async () => {
      inputs.password.value = await invoke("generate_password", { length: GENERATED_LENGTH });
    });

  const save = () =>
    attempt({ buttons: [submit], error }, async () => {
      await invoke("save_item", { item: newLogin(inputs) });
      await render();
    });

  // Escape cancels, as the dialogs close with it, but only a form that holds nothing yet: a password
  // generated here may already be in use on a site's sign-up page.
  const isUntouched = () => Object.values(inputs).every((input) => input.value === "");
  const onkeydown = (event) => event.key === "Escape" && isUntouched() && onCancel();
  return h(
    "div.qx-view.qx-editor.stack",
    { onkeydown },
    h("h1", {}, "New login"),
    form(
      save,
      h("div.columns", {}, field("Title", inputs.title), field("Username", inputs.username)),
      field("Password", inputs.password, null, button("Generate", { onclick: generate })),
      field("Website", inputs.website),
      field("One-time code", inputs.totp, "Optional."),
      field("Tags", inputs.tags, "Optional. Separate tags with commas."),
      field("Sign in with", inputs.provider, PROVIDER_HINT),
      field("Provider account", inputs.account),
      h(
        "div.qx-editor-foot.stack",
        {},
        error,
        h("div.line", {}, submit, button("Cancel", { onclick: onCancel })),
      ),
    ),
  );
}

function providerChoice() {
  const choice = select({}, option("", "Password only"));
  tryInvoke("sign_in_providers").then((providers) => {
    for (const { id, name } of providers ?? []) choice.append(option(id, name));
  });
  return choice;
}

function newLogin({ title, username, password, website, totp, tags, provider, account }) {
  return {
    title: title.value,
    username: username.value || null,
    password: password.value || null,
    urls: website.value ? [website.value] : [],
    totp: totp.value || null,
    tags: parseTags(tags.value),
    sign_in_with: provider.value
      ? { provider: provider.value, account: account.value.trim() || null }
      : null,
  };
}
