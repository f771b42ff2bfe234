// The record sets several screens change are opened once, here, and passed down; a screen
// asks for one by its key name. The shell shows screen content only once all of them are
// loaded.
import {
  createContext,
  useContext,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { SLOT_DEFAULTS } from "../../accounts/parties";
import { DEFAULT_SETTINGS } from "../../accounts/settings";
import { openKey, type KeyHandle, type SetValue } from "./storage";

export const SYNC_META_DEFAULT = { mod: 0, tomb: {}, cid: "", sec: "", email: "", on: false };

/** The shared record sets, with the default each opens with. */
export const SHARED_KEYS = {
  "acct.slot1.v1": SLOT_DEFAULTS[0],
  "acct.slot2.v1": SLOT_DEFAULTS[1],
  "acct.slot3.v1": SLOT_DEFAULTS[2],
  "acct.inv.v1": [],
  "acct.cash.v1": [],
  "acct.deals.v1": [],
  "acct.rates.v1": [],
  "acct.ship.v1": [],
  "acct.meta.v1": SYNC_META_DEFAULT,
  "acct.set.v1": DEFAULT_SETTINGS,
  "acct.chq.v1": [],
  "acct.docs.v1": [],
} as const satisfies Record<string, unknown>;

export type SharedKeyName = keyof typeof SHARED_KEYS;

type Handles = Readonly<Record<SharedKeyName, KeyHandle<unknown>>>;

const SharedContext = createContext<Handles | null>(null);

function openAll(): Handles {
  const handles = {} as Record<SharedKeyName, KeyHandle<unknown>>;
  for (const name of Object.keys(SHARED_KEYS) as SharedKeyName[]) {
    handles[name] = openKey<unknown>(name, SHARED_KEYS[name]);
  }
  return handles;
}

/** Opens every shared key for the life of the main screen and tells when all are ready. */
export function useSharedHandles(): { handles: Handles; ready: boolean } {
  const [handles] = useState(openAll);
  const subscribe = useMemo(
    () => (listener: () => void) => {
      const stops = Object.values(handles).map((handle) => handle.subscribe(listener));
      return () => stops.forEach((stop) => stop());
    },
    [handles],
  );
  const allReady = () => Object.values(handles).every((h) => h.snapshot().status.ready);
  const ready = useSyncExternalStore(subscribe, allReady, allReady);
  return { handles, ready };
}

export function SharedRecordsProvider({
  handles,
  children,
}: {
  handles: Handles;
  children: ReactNode;
}) {
  return <SharedContext.Provider value={handles}>{children}</SharedContext.Provider>;
}

const noSubscribe = () => () => undefined;

/**
 * A shared record set: its value and setter. The type is the caller's, who owns the record
 * shape. Outside the main screen (tests of a lone screen) the key is opened on first use.
 */
export function useSharedKey<T>(name: SharedKeyName): [T, SetValue<T>] {
  const handles = useContext(SharedContext);
  const [own] = useState(() => (handles ? null : openKey<unknown>(name, SHARED_KEYS[name])));
  const handle = (handles?.[name] ?? own) as KeyHandle<T> | null;
  const snapshot = useSyncExternalStore(
    handle?.subscribe ?? noSubscribe,
    () => handle?.snapshot().value as T,
    () => handle?.snapshot().value as T,
  );
  return [snapshot, (handle?.set ?? (() => undefined)) as SetValue<T>];
}
