// Making a new vault, with an account on a server or on this computer alone.

import { invoke, tryInvoke } from "../ipc.js";
import {
  attempt,
  button,
  disclosure,
  errorLine,
  showError,
  submitButton,
} from "../lib/controls.js";
import { fill, h } from "../lib/dom.js";
import {
  field,
  form,
  markInvalid,
  monoInput,
  passwordInput,
  serverInput,
  textInput,
  toggle,
} from "../lib/fields.js";
import { render } from "../router.js";
import { markSecretKeyUnread } from "./secret_key.js";

const SYNC_HINT =
  "Turn this off to use Tindrell on this computer only. You can connect a server later in Settings.";
const CODE_HINT =
  "The invite from your server's admin, or QX_SETUP_CODE from its .env for the first account. " +
  "Empty with open sign-up.";

export function createMode(flow) {
  const useServer = toggle(true, { onchange: showChoice });
  const server = serverFields(flow.serverUrl);
  const password = passwordInput();
  const repeat = passwordInput();
  const submit = submitButton("Create account");
  const error = errorLine();
  const wayOn = h("div.qx-slot.stack");
  let passwordsDiffer = false;

  function showChoice() {
    server.element.hidden = !useServer.checked;
    submit.textContent = useServer.checked ? "Create account" : "Create vault";
    // A refusal speaks of the way that was tried, and goes with it. Passwords that differ are the
    // page's own finding, about fields that both ways have.
    if (!passwordsDiffer) error.replaceChildren();
  }

  function createVault(masterPassword) {
    return useServer.checked
      ? invoke("create_account", { ...server.values(), masterPassword })
      : invoke("create_local_account", { masterPassword });
  }

  async function create() {
    passwordsDiffer = password.value !== repeat.value;
    markInvalid(repeat, passwordsDiffer);
    if (passwordsDiffer) return showError(error, "The passwords don't match.");

    markSecretKeyUnread(true);
    const controls = { buttons: [submit, useServer], error, busyLabel: "Creating…" };
    if (await attempt(controls, () => createVault(password.value).then(render))) return;

    // The vault is made before the server is asked, and outlives a refusal.
    if (!(await tryInvoke("state"))?.has_account) return markSecretKeyUnread(false);
    fill(wayOn, button("Continue to the vault", { onclick: render }));
    wayOn.scrollIntoView({ block: "nearest" });
  }

  return [
    h("p", {}, "A new vault. You'll get a Secret Key: keep it with your Emergency Kit."),
    form(
      create,
      field("Sync with a server", useServer, SYNC_HINT),
      server.element,
      h(
        "div.columns",
        {},
        field("Master password", password, "10 or more characters."),
        field("Repeat master password", repeat),
      ),
      submit,
      error,
      wayOn,
    ),
  ];
}

function serverFields(serverUrl) {
  const server = serverInput(serverUrl);
  const email = textInput({ type: "email" });
  const code = monoInput();
  const pins = monoInput({ placeholder: "base64, comma-separated" });
  return {
    element: h(
      "div.stack",
      {},
      h(
        "div.columns",
        {},
        field("Your Tindrell server", server),
        field("Email", email, "You sign in with it on new devices."),
      ),
      field("Invite or setup code", code, CODE_HINT),
      disclosure("Certificate pins (advanced)", field("Certificate pins", pins)),
    ),
    values: () => ({
      serverUrl: server.value,
      pins: pins.value,
      setupCode: code.value,
      email: email.value,
    }),
  };
}
