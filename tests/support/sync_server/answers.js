// An answer is `{status, body, headers}`. A text or Buffer body is sent as it is, any other as JSON.

export const ok = (body) => ({ status: 200, body });
export const created = (body) => ({ status: 201, body });
export const noContent = () => ({ status: 204 });
export const errorAnswer = (status, code, message) => ({ status, body: { code, message } });

/** Thrown by an endpoint to end the request with an error answer. */
export class Refusal extends Error {
  constructor(status, code, message) {
    super(message);
    this.answer = errorAnswer(status, code, message);
  }
}

/** The refusal of something that a correct client never sends. */
export class Violation extends Refusal {}

export const badRequest = (message) => new Violation(400, "bad_request", message);
export const notFound = (what) => new Refusal(404, "not_found", `no such ${what}`);
