// The last step of joining an account: the master password, and perhaps a wait for approval.

import { invoke, tryInvoke } from "../ipc.js";
import { fingerprint } from "../lib/codes.js";
import { attempt, banner, bold, button, errorLine, submitButton } from "../lib/controls.js";
import { fill, h } from "../lib/dom.js";
import { field, form, passwordInput } from "../lib/fields.js";
import { render } from "../router.js";

export function signInStep({ server_host, preapproved }) {
  const password = passwordInput({ preferred: true });
  const submit = submitButton("Sign in");
  const notice = h("div.qx-slot");
  const error = errorLine();

  async function signIn() {
    let waiting = false;
    await attempt({ buttons: [submit], error, busyLabel: "Signing in…" }, async () => {
      waiting = (await invoke("finish_setup", { masterPassword: password.value })) !== "ok";
      if (!waiting) return render();
      fill(notice, approvalBanner(await invoke("sync_status")));
      notice.scrollIntoView({ block: "nearest" });
    });
    submit.textContent = waiting ? "Check again" : "Sign in";
  }

  const approval = preapproved
    ? "This computer is pre-approved."
    : "Another device will need to approve this computer.";
  return form(
    signIn,
    h(
      "div",
      {},
      h("p", {}, "Signing in to ", bold(server_host), "."),
      h("p.qx-muted", {}, approval),
    ),
    field("Master password", password),
    submit,
    notice,
    error,
    button("Start over", { kind: "text", onclick: () => tryInvoke("clear_setup").then(render) }),
  );
}

function approvalBanner(status) {
  return banner(
    "warning",
    "Almost done: approve this computer",
    "On a device that is already signed in, open Settings → Devices and check that it shows " +
      "this fingerprint:",
    fingerprint(status.device_fingerprint, "medium"),
    "Then come back and choose “Check again”.",
  );
}
