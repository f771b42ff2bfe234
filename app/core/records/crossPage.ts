// Two windows of the app share one storage. Each announces the keys it committed; the other
// reads them back and shows them, replaying its own uncommitted changes on top. Small keys
// follow the browser's "storage" event. A wipe in one window reloads the others.
import { isLocalStorageArea, onCommit, onWipe, rawGet, writeStateInfo } from "../store";
import { isOpenKey, reloadAndReplay, replaceFromStorage } from "./recordSet";

export const CHANNEL_NAME = "kelvor-store";

interface Notice {
  readonly names?: readonly string[];
  readonly wipe?: boolean;
}

let started = false;

export function startCrossPageSync(): void {
  if (started || typeof BroadcastChannel === "undefined") return;
  started = true;
  const channel = new BroadcastChannel(CHANNEL_NAME);
  onCommit(({ names }) => channel.postMessage({ names } satisfies Notice));
  onWipe(() => channel.postMessage({ wipe: true } satisfies Notice));
  channel.onmessage = (event: MessageEvent<Notice>) => {
    const notice = event.data;
    if (notice?.wipe) {
      globalThis.location?.reload();
      return;
    }
    // A key with a write of ours under way is left to that write: it finds the other page's
    // number, takes its value and replays ours on top.
    const idle = (notice?.names ?? []).filter((name) => {
      if (!isOpenKey(name)) return false;
      const state = writeStateInfo(name);
      return !state || (!state.dirty && !state.busy);
    });
    if (idle.length) void reloadAndReplay(idle).catch(() => undefined);
  };
  globalThis.addEventListener?.("storage", (event: StorageEvent) => {
    if (event.key === null || !isLocalStorageArea(event.storageArea)) return;
    replaceFromStorage(event.key, rawGet(event.key));
  });
}
