// Vaults, their items, their change feed and their manifest.

import { Refusal, badRequest, created, noContent, notFound, ok } from "./answers.js";
import { checkManifest } from "./manifest.js";
import * as is from "./shapes.js";
import { now, timeText } from "./state.js";

function addressedVault(state, { device, params }) {
  const vault = state.vaults[params.vault];
  if (vault?.account_id !== device.account_id) throw notFound("vault");
  return vault;
}

function describe({ vault_id, sealed_key, head_revision, meta }) {
  return { vault_id, sealed_key, head_revision, meta };
}

function listVaults({ state }, { device }) {
  const owned = (vault) => vault.account_id === device.account_id;
  return ok(Object.values(state.vaults).filter(owned).map(describe));
}

function createVault({ state }, { device, body }) {
  if (state.vaults[body.vault_id]) throw new Refusal(409, "vault_exists", "the vault exists");
  state.vaults[body.vault_id] = {
    ...body,
    account_id: device.account_id,
    items: {},
    manifest: null,
    old_items: [],
    old_manifests: [],
  };
  return created(describe(body));
}

function getChanges({ state, options }, call) {
  const vault = addressedVault(state, call);
  const limit = Math.min(Number(call.query.limit), options.pageSize);
  const newer = Object.values(vault.items)
    .filter((record) => record.revision > Number(call.query.since))
    .sort((a, b) => a.revision - b.revision);
  return ok({
    head_revision: vault.head_revision,
    items: newer.slice(0, limit),
    more: newer.length > limit,
  });
}

function baseRevision(headers) {
  const match = /^"(0|[1-9]\d*)"$/.exec(headers["if-match"]);
  if (!match) throw badRequest("if-match must be a quoted decimal revision");
  return Number(match[1]);
}

function writeItem({ state }, call) {
  const base = baseRevision(call.headers);
  const vault = addressedVault(state, call);
  const previous = vault.items[call.params.item];
  if (base !== (previous?.revision ?? 0)) {
    throw new Refusal(412, "revision_conflict", "the item has another revision");
  }
  if (previous) vault.old_items.push(previous);
  vault.items[call.params.item] = {
    item_id: call.params.item,
    revision: ++vault.head_revision,
    payload: call.body.payload,
    wrapped_item_key: call.body.wrapped_item_key,
    deleted: call.method === "DELETE",
    updated_by: call.device.device_id,
    updated_at: timeText(now(state)),
  };
  return ok(vault.items[call.params.item]);
}

function getManifest({ state }, call) {
  const { manifest } = addressedVault(state, call);
  if (!manifest) throw notFound("manifest");
  return ok(manifest);
}

function putManifest({ state, options }, call) {
  const { device, body: manifest } = call;
  const vault = addressedVault(state, call);
  if (manifest.version !== (vault.manifest?.version ?? 0) + 1) {
    throw new Refusal(409, "version_conflict", "this is not the next manifest version");
  }
  if (options.checkManifests) {
    checkManifest(manifest, { vault, device, account: state.accounts[device.account_id] });
  }
  if (vault.manifest) vault.old_manifests.push(vault.manifest);
  vault.manifest = manifest;
  return noContent();
}

const itemWrite = {
  header: "if-match",
  body: is.record({ wrapped_item_key: is.symmetricEnvelope, payload: is.symmetricEnvelope }),
  run: writeItem,
};

export const vaultRoutes = {
  "GET /v1/vaults": { run: listVaults },
  "POST /v1/vaults": {
    body: is.record({
      vault_id: is.uuid,
      head_revision: is.oneOf(0),
      sealed_key: is.hpkeEnvelope,
      meta: is.symmetricEnvelope,
    }),
    run: createVault,
  },
  "GET /v1/vaults/:vault/changes": {
    query: is.record({ since: is.decimal, limit: is.decimal }),
    run: getChanges,
  },
  "PUT /v1/vaults/:vault/items/:item": itemWrite,
  "DELETE /v1/vaults/:vault/items/:item": itemWrite,
  "GET /v1/vaults/:vault/manifest": { run: getManifest },
  "PUT /v1/vaults/:vault/manifest": {
    body: is.record({ version: is.integerFrom(1), body: is.bytesFrom(1), signature: is.bytes(64) }),
    run: putManifest,
  },
};
