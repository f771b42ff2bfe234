// Small documents the tests of this folder share.
import type { DocumentRecord } from "../record";

export function doc(fields: Partial<DocumentRecord> = {}): DocumentRecord {
  return {
    id: "doc1",
    kind: "inv",
    no: "ف-0001",
    d: "5/3/2026",
    pid: "p1",
    pn: "سامي",
    ph: "01012345678",
    cur: "EGP",
    lines: [{ n: "أرز", q: 3, p: 40 }],
    disc: 20.01,
    vr: 14,
    paid: 50,
    note: "",
    total: 113.99,
    eids: ["e1", "e2"],
    bb: 0,
    ba: 63.99,
    ...fields,
  };
}
