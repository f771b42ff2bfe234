import { afterEach, beforeEach, expect, it } from "vitest";
import { partiesSet } from "./access";
import { currentFullDocument } from "./backup";
import { startDailyFile } from "./daily";
import { PARTIES, freshMachine, seedAll } from "./fixture";

let stop = () => undefined as void;

beforeEach(async () => {
  await freshMachine();
  await seedAll();
});
afterEach(() => stop());

async function until(condition: () => boolean): Promise<void> {
  for (let i = 0; i < 500 && !condition(); i++) await new Promise((r) => setTimeout(r, 5));
  expect(condition()).toBe(true);
}

it("sends the full document once the data is quiet, and again only after a change", async () => {
  const sent: string[] = [];
  stop = startDailyFile({ quietMs: 20, send: async (text) => void sent.push(text) });
  await until(() => sent.length === 1);
  const first = await currentFullDocument();
  expect(sent[0]).toBe(first.ok ? first.text : "");

  partiesSet.apply((slots) => [[...slots[0], { ...PARTIES[0]!, id: "c-new" }], slots[1], slots[2]]);
  partiesSet.apply((slots) => [
    [...slots[0], { ...PARTIES[0]!, id: "c-new2" }],
    slots[1],
    slots[2],
  ]);
  await until(() => sent.length === 2);
  expect(JSON.parse(sent[1]!).customersA.map((p: { id: string }) => p.id)).toEqual([
    "c-1",
    "c-new",
    "c-new2",
    "c-2",
    "c-3",
  ]);
});

it("tells the user once when a missing archive text stops the file", async () => {
  const { blobDel } = await import("../core/store");
  const { T } = await import("./texts");
  await blobDel("acct.arch.b.ar-1");
  const sent: string[] = [];
  const told: string[] = [];
  let attempts = 0;
  stop = startDailyFile({
    quietMs: 20,
    send: async (text) => void sent.push(text),
    report: (text) => void told.push(text),
    attempted: () => void attempts++,
  });
  await until(() => attempts === 1);
  expect(told).toEqual([T.archiveBroken]);
  partiesSet.apply((slots) => [[...slots[0], { ...PARTIES[0]!, id: "c-new" }], slots[1], slots[2]]);
  // The change is tried again, and fails again without telling the user a second time.
  await until(() => attempts === 2);
  expect(told).toEqual([T.archiveBroken]);
  expect(sent).toEqual([]);
});
