// The dialogs that change an item.

import { invoke } from "../ipc.js";
import { actions, attempt, errorLine, submitButton } from "../lib/controls.js";
import { closeButton, closeDialog, confirmDialog, openDialog } from "../lib/dialog.js";
import { h } from "../lib/dom.js";
import { field, form, textInput } from "../lib/fields.js";
import { parseTags } from "../lib/tags.js";
import { render } from "../router.js";

export function confirmDelete({ id, title }) {
  async function action() {
    await invoke("delete_item", { id });
    render();
  }
  confirmDialog(
    { title: `Delete “${title}”?`, confirmLabel: "Delete", destructive: true, action },
    h("p", {}, "It's removed from every device that syncs with your server."),
  );
}

export function editTags({ id, title, tags }) {
  const input = textInput({ value: tags.join(", "), placeholder: "work, finance" });
  const submit = submitButton("Save");
  const error = errorLine();

  const save = () =>
    attempt({ buttons: [submit], error }, async () => {
      await invoke("set_tags", { id, tags: parseTags(input.value) });
      if (input.isConnected) closeDialog();
      await render();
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
