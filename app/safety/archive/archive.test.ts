import { beforeEach, describe, expect, it } from "vitest";
import { entryDeletion, saveEntryEdit } from "../../accounts/ledgerPostings";
import { CARRIED_READ_ONLY } from "../../accounts/partyViews";
import type { Entry, Party } from "../../accounts/records";
import { runDeletion } from "../../core/activity/deletion";
import { storeCheckMessages } from "../../core/health/sources";
import { blobDel, blobGet, rawSet } from "../../core/store";
import { partiesSet, readStored } from "../access";
import { currentFullDocument, writeBackupFile } from "../backup";
import { checkBeforeRestore } from "../check";
import { freshMachine } from "../fixture";
import { mergeDocument } from "../restore";
import { T } from "../texts";
import { makeBackupFile, countsOf } from "../wrapper";
import { RUN, archiveBlocks, archiveIntact, runArchive, undoArchive, viewArchive } from "./actions";
import { AT, archiveCandidates, balanceSignature, candidateNotes, entryYear } from "./ledger";

const TS_2025 = new Date(2025, 5, 1).getTime();

function entry(id: string, d: string, db: number, cr = 0, extra: Partial<Entry> = {}): Entry {
  return { id, d, t: "حركة " + id, db, cr, qi: 0, qo: 0, p: 0, ...extra };
}

function party(id: string, e: Entry[], extra: Partial<Party> = {}): Party {
  return { id, name: "حساب " + id, cur: "EGP", e, ...extra };
}

/** Three parties over 2021–2025, in all three slots, with interleaved years and goods. */
function ledger(): [Party[], Party[], Party[]] {
  return [
    [
      party("c-1", [
        entry("a1", "3/2/2021", 100.1),
        entry("a2", "5/5/2022", 0, 40),
        entry("a3", "9/9/21", 0, 20.05, { qi: 3.5 }),
        entry("a4", "1/1/2025", 7),
      ]),
      party("c-2", [entry("b1", "2/2/2023", 10), entry("b2", "بدون", 5, 0, { ts: TS_2025 })]),
    ],
    [
      party(
        "s-1",
        [entry("d1", "28/12", 0, 33.333, { ts: new Date(2022, 0, 2).getTime(), qo: 2 })],
        { k: "s" },
      ),
    ],
    [party("c-3", [entry("f1", "4.4.2024", 1), entry("f2", "1/1/2021", 0.3)])],
  ];
}

function allParties(): Party[] {
  const [a, b, c] = partiesSet.get();
  return [...a, ...b, ...c];
}

const saved = async () => ({ saved: true, confirmed: true });

async function seed(slots = ledger()): Promise<void> {
  await partiesSet.whenReady;
  expect(partiesSet.apply(() => slots)).toBe("");
}

beforeEach(async () => {
  await freshMachine();
});

describe("the year of an entry", () => {
  const jan2 = new Date(2025, 0, 2).getTime();
  it.each([
    ["1/1/24", undefined, 2024],
    ["٥/٣/٢٠٢٢", undefined, 2022],
    [" 3 - 4 - 2023 ", undefined, 2023],
    ["31.12.2021", jan2, 2021],
    // Typed without a year: the year it had when recorded.
    ["28/12", jan2, 2024],
    ["2/1", jan2, 2025],
    ["3/1", jan2, 2024],
    ["فاتورة", jan2, 2025],
    ["فاتورة", undefined, null],
    ["28/12", undefined, null],
  ] as const)("%s recorded at %s → %s", (d, ts, year) => {
    expect(entryYear(entry("x", d, 1, 0, ts === undefined ? {} : { ts }))).toBe(year);
  });
});

describe("candidates", () => {
  it("proposes the oldest year only once five years exist, and counts undated entries", () => {
    const parties = ledger().flat();
    expect(archiveCandidates(parties, 2025).proposal).toEqual({
      from: 2021,
      to: 2021,
      n: 4,
      accs: 3,
    });
    const later = parties.map((p) => ({
      ...p,
      e: p.e.filter((e) => entryYear(e) !== 2021),
    }));
    const none = archiveCandidates([...later, party("u", [entry("u1", "؟", 1)])], 2025);
    expect(none.proposal).toBeNull();
    expect(candidateNotes(none)).toEqual([AT.notYet, AT.undated(1)]);
    // Carried balances never count: an archived year is not offered again.
    const carried = party("c-9", [entry("e-arch-ar-1-c-9", "31/12/2020", 5)]);
    expect(archiveCandidates([...later, carried], 2025).proposal).toBeNull();
  });
});

describe("archive run and undo", () => {
  it("keeps every balance, carries one entry per party, saves with the archive and undoes in order", async () => {
    await seed();
    const before = partiesSet.get();
    const signature = balanceSignature(allParties());

    const text = await runArchive(2021, { save: saved, now: TS_2025 });
    expect(text).toBe(RUN.done(4, 2021, 2021));
    expect(balanceSignature(allParties())).toBe(signature);
    const [block] = archiveBlocks();
    expect(block).toMatchObject({ from: 2021, to: 2021, n: 4, accs: 3, bl: 1, at: TS_2025 });
    expect(block!.tot).toEqual({ db: 100.4, cr: 53.383, qi: 3.5, qo: 2 });
    const c1 = allParties().find((p) => p.id === "c-1")!;
    expect(c1.e.map((e) => e.id)).toEqual(["e-arch-" + block!.id + "-c-1", "a2", "a4"]);
    expect(c1.e[0]).toMatchObject({
      d: "31/12/2021",
      t: "رصيد مرحّل 2021 (2 حركة في الأرشيف)",
      db: 100.1,
      cr: 20.05,
      qi: 3.5,
      qo: 0,
      p: 0,
      ts: TS_2025,
    });
    // The supplier's "28/12" typed on 2 January 2022 belongs to 2021.
    expect(allParties().find((p) => p.id === "s-1")!.e[0]!.d).toBe("31/12/2021");

    const view = await viewArchive(block!.id);
    expect(view.ok && view.text["c-1"]!.e.map((e) => e.id)).toEqual(["a1", "a3"]);

    // The saved file carries the archive; merging it is refused here and on another device.
    const full = await currentFullDocument();
    if (!full.ok) throw new Error(full.why);
    const doc = JSON.parse(full.text);
    expect(doc.customersA).toHaveLength(4);
    expect(doc.needs).toBe("2.17.44");
    expect(Object.keys(doc.archd)).toEqual([block!.id]);
    const file = await makeBackupFile(full.text, countsOf(doc)!);
    if (!file.ok) throw new Error(file.err);
    const checked = await checkBeforeRestore(file.text, T.sourceFile);
    if (checked.kind !== "preview") throw new Error(checked.kind);
    expect(mergeDocument(checked.preview.inner)).toEqual({ ok: false, text: T.mergeWithArchive });

    // New entries after archiving stay after the returned ones.
    const late = entry("n1", "1/6/2025", 9);
    partiesSet.apply(([a, b, c]) => [
      a.map((p) => (p.id === "c-1" ? { ...p, e: [...p.e, late] } : p)),
      b,
      c,
    ]);
    expect(await undoArchive(block!.id)).toBe(RUN.undone(4, 2021, 2021));
    const restored = partiesSet.get();
    expect(restored[0][0]!.e).toEqual([...before[0][0]!.e, late]);
    expect([restored[0][1], ...restored[1], ...restored[2]]).toEqual([
      before[0][1],
      ...before[1],
      ...before[2],
    ]);
    expect(archiveBlocks()).toEqual([]);
    expect(await blobGet("acct.arch.b." + block!.id)).toBeNull();

    await freshMachine();
    expect(mergeDocument(checked.preview.inner)).toEqual({ ok: false, text: T.mergeArchivedFile });
  });

  it.each([
    [
      "the save is cancelled",
      { save: async () => ({ saved: false, confirmed: false }) },
      RUN.saveCancelled,
    ],
    [
      "the file cannot be confirmed and the user says no",
      { save: async () => ({ saved: true, confirmed: false }), confirmSaved: async () => false },
      RUN.mobileCancelled,
    ],
    ["nothing is of that year", { save: saved, year: 2019 }, AT.checkRefused],
  ] as const)("changes nothing when %s", async (_, options, text) => {
    await seed();
    const before = partiesSet.get();
    const year = "year" in options ? options.year : 2021;
    expect(await runArchive(year, options)).toBe(text);
    expect(partiesSet.get()).toBe(before);
    expect(archiveBlocks()).toEqual([]);
  });

  it("is not offered while synchronisation is on", async () => {
    await seed();
    rawSet("acct.meta.v1", JSON.stringify({ on: true }));
    let asked = false;
    const save = async () => ((asked = true), { saved: true, confirmed: true });
    expect(await runArchive(2021, { save })).toBe(RUN.syncOn);
    expect(asked).toBe(false);
  });

  it("refuses the undo while a party of the block is deleted", async () => {
    await seed();
    expect(await runArchive(2021, { save: saved })).toMatch(/^تمت/);
    const [block] = archiveBlocks();
    partiesSet.apply(([a, b, c]) => [a, b, c.filter((p) => p.id !== "c-3")]);
    const before = partiesSet.get();
    expect(await undoArchive(block!.id)).toBe(AT.undoDeleted);
    expect(partiesSet.get()).toBe(before);
    expect(archiveBlocks()).toHaveLength(1);
  });
});

describe("carried-balance entries", () => {
  it("cannot be edited or deleted, so the undo stays possible", async () => {
    await seed();
    expect(await runArchive(2021, { save: saved })).toMatch(/^تمت/);
    const [block] = archiveBlocks();
    const carried = allParties().find((p) => p.id === "c-1")!.e[0]!;
    const before = partiesSet.get();
    const edit = { d: carried.d, t: "تعديل", db: 1, cr: 0, qi: 0, qo: 0, p: 0 };
    expect(saveEntryEdit("c-1", carried.id, edit as never)).toBe(CARRIED_READ_ONLY);
    const c1 = allParties().find((p) => p.id === "c-1")!;
    const outcome = await runDeletion(entryDeletion(c1, carried), "غلط في الرصيد");
    expect(outcome).toEqual({ done: false, message: CARRIED_READ_ONLY });
    expect(partiesSet.get()).toBe(before);
    expect(await undoArchive(block!.id)).toMatch(/^اتعمل تراجع/);
  });
});

describe("a missing archive text", () => {
  it("stops the backup with its own message", async () => {
    await seed();
    expect(await runArchive(2021, { save: saved })).toMatch(/^تمت/);
    expect(await archiveIntact()).toBe("");
    const [block] = archiveBlocks();
    await blobDel("acct.arch.b." + block!.id);
    expect(await archiveIntact()).toBe(T.archiveBroken);
    expect(await storeCheckMessages()).toEqual([T.archiveBroken]);
    let written = false;
    const outcome = await writeBackupFile(undefined, async () => ((written = true), "saved"));
    expect(outcome.err).toBe(T.archiveBroken);
    expect(written).toBe(false);
    expect(await viewArchive(block!.id)).toEqual({ ok: false, text: RUN.viewMissing });
    expect(await undoArchive(block!.id)).toBe(AT.undoMissing);
    expect(readStored("acct.arch.v1")).toHaveLength(1);
  });
});
