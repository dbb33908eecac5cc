// The page's only door to the program: commands go out, events come in.

async function send(name, contentType, body) {
  const response = await fetch(`ipc://localhost/${name}`, {
    method: "POST",
    headers: { "Content-Type": contentType },
    body,
  });
  const answer = await response.json();
  if (response.status !== 200) throw new Error(answer);
  return answer;
}

/** Runs a command. Resolves to its result; rejects with the program's error text as the message. */
export function invoke(name, args = {}) {
  return send(name, "application/json", JSON.stringify(args));
}

/** Runs a command on raw bytes. They must be an ArrayBuffer: a Blob body crashes WebKitGTK. */
export function invokeWithBytes(name, buffer) {
  return send(name, "application/octet-stream", buffer);
}

/** Runs a command whose failure nobody needs to hear of. Resolves to null when it fails. */
export function tryInvoke(name, args) {
  return invoke(name, args).catch(() => null);
}

/** Calls `handler` with the payload of every event of that name. */
export function listen(name, handler) {
  window.addEventListener(`tindrell:${name}`, (event) => handler(event.detail));
}
