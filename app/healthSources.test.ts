// The health check as the application runs it: the modules register themselves when the
// screens load, and what the owners store (a backup, a due, a cheque, a document) must reach
// the scan without any hand-made source.
import { beforeEach, describe, expect, it } from "vitest";
import "./screens";
import { addParty, findParty, removeParties } from "./accounts/parties";
import { partiesSet, slotChange } from "./accounts/partiesSet";
import type { Party } from "./accounts/records";
import { repairEmpty, runScan } from "./core/health/run";
import { scanInput } from "./core/health/sources";
import { storageGuard } from "./core/store";
import { addCheque } from "./cheques/chequesSet";
import { addDues } from "./dues/duesSet";
import { docsSet } from "./documents/docsSet";
import { issueDocument } from "./documents/post";
import { freshMachine } from "./safety/fixture";
import { saveNow } from "./safety/flow";

const CUSTOMER: Party = { id: "c-hc", name: "حسن", cur: "EGP", e: [] };

function addCustomer(party: Party) {
  expect(partiesSet.apply(slotChange((slots) => addParty(slots, party, storageGuard)))).toBe("");
}

const found = () => runScan().map((f) => f.id);

beforeEach(async () => {
  await freshMachine();
});

describe("the scan reads what the owners keep", () => {
  it("sees a due, a cheque, a document and the backup, and reports links to a gone party", async () => {
    addCustomer(CUSTOMER);
    expect(
      addDues([
        {
          id: "du-1",
          party: CUSTOMER.id,
          dir: "in",
          amt: 300,
          cur: "EGP",
          due: "1/6/2026",
          note: "قسط",
          st: "p",
          ts: 1,
        },
      ]),
    ).toBe("");
    expect(
      addCheque({
        id: "ch-1",
        no: "77",
        dir: "in",
        party: CUSTOMER.id,
        bank: "",
        amt: 500,
        cur: "EGP",
        due: "1/7/2026",
        st: "p",
        note: "",
        d: "1/5/2026",
      }),
    ).toBe("");
    const issued = issueDocument({
      kind: "rcpt",
      d: "1/5/2026",
      pid: CUSTOMER.id,
      pn: CUSTOMER.name,
      cur: "EGP",
      lines: [],
      disc: 0,
      vr: 0,
      paid: 0,
      note: "",
      total: 100,
      bb: 0,
      ba: 0,
    });
    expect(issued.err).toBe("");

    const input = scanInput();
    expect(input.dues.map((d) => d.amt)).toEqual([300]);
    expect(input.cheques.map((c) => c.no)).toEqual(["77"]);
    expect(input.docs.map((d) => d.no)).toEqual([issued.doc!.no]);
    expect(input.lastBackup).toBe(0);
    expect(found()).toEqual(["nobk"]);

    const saved = await saveNow(undefined, async () => "saved", Date.now());
    expect(saved.saved).toBe(true);
    expect(scanInput().lastBackup).toBeGreaterThan(0);
    expect(found()).toEqual([]);

    // The party goes without its records (an old merge did that): each link check fires.
    expect(partiesSet.apply((slots) => removeParties(slots, (p) => p.id === CUSTOMER.id))).toBe("");
    expect(found()).toEqual(["duelink", "chqlink", "doclink", "doceid"]);
  });

  it("keeps the empty entry a document posted when removing empty entries", () => {
    // A zero-total invoice from an older version: its ledger entry has no amount.
    const posted = {
      id: "e-zero",
      d: "1/5/2026",
      t: "فاتورة رقم ف-1",
      db: 0,
      cr: 0,
      qi: 0,
      qo: 0,
      p: 0,
    };
    const stray = { ...posted, id: "e-stray", t: "سطر فاضي" };
    addCustomer({ ...CUSTOMER, e: [posted, stray] });
    expect(
      docsSet.apply(() => [
        {
          ...{ id: "doc-zero", kind: "inv", no: "ف-1", d: "1/5/2026", cur: "EGP" },
          ...{ pid: CUSTOMER.id, pn: CUSTOMER.name, lines: [], disc: 0, vr: 0, paid: 0 },
          ...{ note: "", total: 0, eids: ["e-zero"], bb: 0, ba: 0 },
        },
      ]),
    ).toBe("");
    expect(repairEmpty()).toBe("");
    expect(findParty(partiesSet.get(), CUSTOMER.id)!.e.map((e) => e.id)).toEqual(["e-zero"]);
  });
});
