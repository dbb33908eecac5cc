// The dialogs that change an item.

import { invoke, tryInvoke } from "../ipc.js";
import { actions, attempt, button, errorLine, submitButton } from "../lib/controls.js";
import { closeButton, closeDialog, confirmDialog, openDialog } from "../lib/dialog.js";
import { h } from "../lib/dom.js";
import { field, form, textInput } from "../lib/fields.js";
import { parseTags } from "../lib/tags.js";
import { refresh, render } from "../router.js";
import { isConnected } from "../settings/sync.js";

export async function confirmDelete({ id, title }) {
  // Drawn behind the dialog, so that the focus it gives back finds what took the item's place.
  async function action() {
    await invoke("delete_item", { id });
    await render();
  }
  // Only a device that is connected, as Settings tell it, sends the deletion on. When the status
  // can't be read, what is said of this computer is still true.
  const status = await tryInvoke("sync_status");
  const syncs = Boolean(status && isConnected(status));
  confirmDialog(
    { title: `Delete “${title}”?`, confirmLabel: "Delete", destructive: true, action },
    h(
      "p",
      {},
      syncs
        ? "It's removed from every device that syncs with your server."
        : "It's removed from the vault on this computer.",
    ),
  );
}

const tagsLabel = (tags) => (tags.length > 0 ? "Edit tags" : "Add tags");

/** The item's button that opens its tags. */
export const tagsButton = (item) =>
  button(tagsLabel(item.tags), { kind: "text", onclick: () => editTags(item) });

function editTags({ id, title, tags }) {
  const input = textInput({ value: tags.join(", "), placeholder: "work, finance" });
  const submit = submitButton("Save");
  const error = errorLine();

  const save = () =>
    attempt({ buttons: [submit], error }, async () => {
      const saved = parseTags(input.value);
      await invoke("set_tags", { id, tags: saved });
      // Drawn again in place, behind the dialog: the search, the filter and the item stay, and the
      // focus goes back to the button, which may now say something else.
      await refresh();
      if (input.isConnected) closeDialog({ openerName: tagsLabel(saved) });
    });

  openDialog(
    { title: `Tags for ${title}` },
    form(
      save,
      field("Tags", input, "Separate tags with commas."),
      error,
      actions(closeButton("Cancel"), submit),
    ),
  );
  input.setSelectionRange(input.value.length, input.value.length);
}
