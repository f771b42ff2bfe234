import { describe, expect, it } from "vitest";
import { LARGE_KEYS, STORE_KEYS, STORE_KEY_NAMES, catalogueDefault, isLargeKey } from "./catalogue";

describe("store key catalogue", () => {
  it("holds exactly the large keys", () => {
    expect([...LARGE_KEYS].sort()).toEqual(
      [
        "acct.slot1.v1",
        "acct.slot2.v1",
        "acct.slot3.v1",
        "acct.inv.v1",
        "acct.cash.v1",
        "acct.deals.v1",
        "acct.ship.v1",
        "acct.chq.v1",
        "acct.docs.v1",
        "acct.wgh.v1",
        "acct.act.v1",
        "acct.asg.v1",
        "acct.rates.v1",
        "acct.bk.hist.v1",
        "acct.bin.v1",
        "acct.arch.v1",
        "acct.sync.v1",
      ].sort(),
    );
    expect(isLargeKey("acct.set.v1")).toBe(false);
    expect(isLargeKey("acct.bkd.x")).toBe(false);
  });

  it("names every key acct.<name>.v1 or as a kv preference, with an owner folder", () => {
    for (const name of STORE_KEY_NAMES) {
      expect(name).toMatch(/^(acct\.[a-z0-9.]+\.v1|kv[-.][a-z0-9.-]+)$/);
      expect(STORE_KEYS[name].owner).toMatch(
        /^(core|accounts|money|stock|dues|cheques|cashier|documents|safety|assistant|business|modules)(\/[a-z-]+)*$/,
      );
    }
  });

  it("gives each caller its own copy of a fixed default", () => {
    const first = catalogueDefault("acct.opt.v1") as { binDays: number };
    expect(first).toEqual({ binDays: 90, syncSec: 15, rateMin: 10, idleSec: 60 });
    (first as { binDays: number }).binDays = 1;
    expect(catalogueDefault("acct.opt.v1")).toMatchObject({ binDays: 90 });
  });

  it.each([
    ["acct.slot1.v1", undefined],
    ["acct.lasterr.v1", undefined],
    ["acct.doctpl.v1", "classic"],
    ["acct.aiok.v1", false],
    ["acct.xin.v1", null],
  ] as const)("default of %s is %j", (name, expected) => {
    expect(catalogueDefault(name)).toEqual(expected);
  });

  it("makes a new device identity for the message board each time", () => {
    const a = catalogueDefault("acct.chat.me.v1") as { id: string; n: string };
    const b = catalogueDefault("acct.chat.me.v1") as { id: string; n: string };
    expect(a.id).toMatch(/^dv-[0-9a-z]{8}$/);
    expect(a.n).toBe("");
    expect(a.id).not.toBe(b.id);
  });
});
