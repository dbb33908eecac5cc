import { invoke, tryInvoke } from "./ipc.js";
import { lockup } from "./lib/brand.js";
import { attempt, button, errorLine, submitButton } from "./lib/controls.js";
import { h } from "./lib/dom.js";
import { field, form, markInvalid, monoInput, passwordInput } from "./lib/fields.js";
import { showCard } from "./page.js";
import { render } from "./router.js";

const PASSWORD_DUE =
  "Tindrell asks for your master password every 14 days, even with Windows Hello on.";

export function showUnlock({ hello, remembers_secret_key }) {
  const password = passwordInput({ preferred: !hello.offered });
  const secretKey = monoInput({ placeholder: "T1-XXXXXX-XXXXX-…" });
  const error = errorLine();
  const submit = submitButton("Unlock", {
    kind: hello.offered ? "quiet" : "primary",
    size: "large",
  });

  async function unlock() {
    markInvalid(password, false);
    const unlocked = await attempt({ buttons: [submit], error }, async () => {
      await invoke("unlock", {
        masterPassword: password.value,
        secretKey: secretKey.value || null,
      });
      password.value = secretKey.value = "";
      await render();
    });
    if (unlocked) return;
    markInvalid(password, true);
    password.focus();
    password.select();
  }

  showCard(
    { stage: "locked" },
    h("div.qx-auth-head", {}, lockup("large"), h("h1", {}, "Unlock your vault")),
    hello.offered && helloOffer(error),
    hello.enabled && !hello.offered && h("p.qx-hint.center", {}, PASSWORD_DUE),
    form(
      unlock,
      field("Master password", password),
      !remembers_secret_key &&
        field("Secret Key", secretKey, "It's on your Emergency Kit. Dashes are optional."),
      error,
      submit,
    ),
  );
}

function helloOffer(error) {
  const start = button("Unlock with Windows Hello", {
    kind: "primary",
    size: "large",
    preferred: true,
    onclick: unlock,
  });
  const offer = h(
    "div.stack",
    {},
    start,
    h("p.qx-hint.center", {}, "Or use your master password:"),
  );

  async function unlock() {
    const answered = await attempt({ buttons: [start], error }, async () => {
      if (await invoke("hello_unlock")) await render();
    });
    if (answered) return;
    const state = await tryInvoke("state");
    if (!state?.hello.offered) offer.remove();
  }

  return offer;
}
