// Browser tests only: a driver reaches one window of an engine, yet a later copy of the host
// opens a second window in that engine. Every window answers orders over a channel of the
// engine, so the driven window can have another one add a customer, read its customers or say
// whether it runs the synchronisation.
import { flushAllCommitted } from "../core/store/engine";
import { runsSchedule } from "../safety/sync/service";
import { postingProbe } from "./storeDiagnostics";

const CHANNEL = "kv-test-windows";

type Order = "add" | "names" | "runsSync";

interface Message {
  /** A window announcing itself ("hello"), answering one ("here"), an order, or its answer. */
  readonly kind: "hello" | "here" | "order" | "answer";
  readonly from: string;
  readonly to?: string;
  readonly ask?: string;
  readonly order?: Order;
  readonly name?: string;
  readonly answer?: unknown;
}

export interface WindowsProbe {
  readonly id: string;
  /** Ids of the other windows that announced themselves once their app was ready. */
  readonly others: string[];
  /** Sends an order to another window; resolves with its answer. */
  ask(to: string, order: Order, name?: string): Promise<unknown>;
}

async function carryOut(order: Order | undefined, name: string | undefined): Promise<unknown> {
  if (order === "add") {
    const refusal = postingProbe.addCustomer(name ?? "");
    const committed = await flushAllCommitted();
    return refusal || (committed ? "" : "not committed");
  }
  if (order === "names")
    return postingProbe
      .parties()
      .flat()
      .map((party) => party.name);
  if (order === "runsSync") return runsSchedule();
  return `unknown order ${String(order)}`;
}

function whenReady(then: () => void): void {
  const root = document.documentElement;
  if (root.dataset.ready === "1") return then();
  const watch = new MutationObserver(() => {
    if (root.dataset.ready !== "1") return;
    watch.disconnect();
    then();
  });
  watch.observe(root, { attributes: true, attributeFilter: ["data-ready"] });
}

export function installWindowsProbe(): void {
  if (typeof BroadcastChannel === "undefined") return;
  const id = crypto.randomUUID();
  const channel = new BroadcastChannel(CHANNEL);
  const others: string[] = [];
  const waiting = new Map<string, (answer: unknown) => void>();
  const send = (message: Message) => channel.postMessage(message);
  channel.onmessage = (event: MessageEvent<Message>) => {
    const message = event.data;
    if (message.to !== undefined && message.to !== id) return;
    if (message.kind === "hello" || message.kind === "here") {
      if (!others.includes(message.from)) others.push(message.from);
      if (message.kind === "hello") send({ kind: "here", from: id, to: message.from });
    } else if (message.kind === "order") {
      void carryOut(message.order, message.name).then((answer) =>
        send({ kind: "answer", from: id, to: message.from, ask: message.ask, answer }),
      );
    } else if (message.kind === "answer" && message.ask !== undefined) {
      waiting.get(message.ask)?.(message.answer);
      waiting.delete(message.ask);
    }
  };
  const probe: WindowsProbe = {
    id,
    others,
    ask: (to, order, name) =>
      new Promise((resolve) => {
        const ask = crypto.randomUUID();
        waiting.set(ask, resolve);
        send({ kind: "order", from: id, to, ask, order, name });
      }),
  };
  (window as unknown as { __kvWindows?: WindowsProbe }).__kvWindows = probe;
  whenReady(() => send({ kind: "hello", from: id }));
}
