import { invoke, tryInvoke } from "../ipc.js";
import { fingerprint } from "../lib/codes.js";
import { attempt, banner, card, errorLine, submitButton, valueRow } from "../lib/controls.js";
import { fill, h } from "../lib/dom.js";
import { field, form, monoInput, serverInput, textInput } from "../lib/fields.js";
import { relativeTime } from "../lib/format.js";
import { keyWarning } from "../lib/notices.js";

export const isConnected = (status) => Boolean(status.server_url) && status.logged_in;

/**
 * The section's content, and `show`, which draws each later status into it as the rail does: the
 * facts at once, and the notices when they change, so that an alert is read out once.
 */
export function syncSection(status, redraw) {
  const facts = h("div.qx-slot");
  const warning = h("div.qx-slot");
  const failure = h("div.qx-slot");
  let shown = {};

  function show(next) {
    // The connect form and the Devices section come and go with the connection.
    if (isConnected(next) !== isConnected(status)) return void redraw();
    fill(facts, factsCard(next));
    if (next.key_warning !== shown.key_warning) {
      fill(warning, next.key_warning && keyWarning(next.key_warning));
    }
    if (next.last_error !== shown.last_error) {
      fill(failure, next.last_error && banner("bad", "Couldn't sync", next.last_error));
    }
    shown = next;
  }

  show(status);
  const connect = !isConnected(status) && h("div.qx-card.padded", {}, connectForm(status, redraw));
  return { content: [facts, warning, failure, connect], show };
}

function factsCard(status) {
  const pins = status.pins.join(", ");
  return card(
    valueRow("Server", status.server_url ?? "—"),
    valueRow(
      "Certificate pins",
      pins ? h("span.qx-mono.qx-hint", {}, pins) : "None (system certificates)",
    ),
    valueRow("Last sync", status.last_sync_at ? relativeTime(status.last_sync_at) : "Never"),
    valueRow(
      "This device",
      status.device_fingerprint ? fingerprint(status.device_fingerprint) : "—",
    ),
    valueRow("Device key", status.key_storage ?? "Unavailable"),
  );
}

function connectForm(status, redraw) {
  const server = serverInput(status.server_url);
  const pins = monoInput({ value: status.pins.join(", ") });
  const email = textInput({ type: "email" });
  const code = monoInput();
  const error = errorLine();
  const submit = submitButton("Connect");

  async function join() {
    const registration = { setupCode: code.value, email: email.value };
    const isNewServer = await invoke("server_setup_open");
    if (isNewServer && !registration.setupCode.trim()) {
      throw new Error(
        "This server has no account yet: enter its setup code to register this vault.",
      );
    }
    if (isNewServer || registration.email.trim()) await invoke("register_server", registration);
    else await invoke("sync_now");
  }

  async function connect() {
    await invoke("configure_server", { serverUrl: server.value, pins: pins.value });
    try {
      await join();
    } catch (error) {
      // Else the next sync would go to a server that holds no account of this vault. The program
      // keeps the new server once the account has reached it.
      await tryInvoke("restore_server");
      throw error;
    }
    await redraw();
  }

  return form(
    () => attempt({ buttons: [submit], error }, connect),
    field("Your Tindrell server", server),
    field("Certificate pins", pins, "Optional."),
    field("Email", email, "To register this vault as a new account."),
    field("Invite or setup code", code, "An admin's invite, or the setup code of a new server."),
    error,
    h("div.line", {}, submit),
  );
}
