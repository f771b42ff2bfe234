import { afterEach, describe, expect, it } from "vitest";
import {
  balanceClass,
  balanceOf,
  balanceText,
  partyMatches,
  runningBalances,
  tradingVolume,
  withRunningBalances,
} from "./balance";
import { applyCurrencies } from "./currency";
import { DEMO_CUSTOMER } from "./parties";
import type { Entry, Party } from "./records";

const entry = (id: string, db: number, cr: number, d = ""): Entry => ({
  id,
  d,
  t: id,
  db,
  cr,
  qi: 0,
  qo: 0,
  p: 0,
});

const supplier: Party = {
  id: "c-s",
  name: "مورد",
  cur: "EGP",
  k: "s",
  e: [entry("e1", 0, 1000, "1/2/2026")],
};

afterEach(() => {
  applyCurrencies({});
});

describe("balance rule", () => {
  it("gives the demo customer running balances 1000, 600, 1100", () => {
    expect(runningBalances(DEMO_CUSTOMER).map((e) => e.bal)).toEqual([1000, 600, 1100]);
    expect(balanceOf(DEMO_CUSTOMER)).toBe(1100);
    expect(balanceText(balanceOf(DEMO_CUSTOMER), DEMO_CUSTOMER.cur)).toBe("1,100 ج عليه");
  });

  it("shows a supplier's purchase as what we owe", () => {
    expect(balanceOf(supplier)).toBe(-1000);
    expect(balanceText(balanceOf(supplier), "EGP")).toBe("1,000 ج له");
    expect(balanceClass(balanceOf(supplier))).toBe("ac-for");
  });

  it("rounds after every step", () => {
    const party: Party = {
      id: "c-r",
      name: "x",
      cur: "EGP",
      e: [entry("a", 0.1, 0), entry("b", 0.2, 0)],
    };
    expect(balanceOf(party)).toBe(0.3);
    expect(balanceText(0.3, "USD")).toBe("0.3 $ عليه");
  });

  it.each([
    [5, "ac-on", "5 ج عليه"],
    [-5, "ac-for", "5 ج له"],
    [0, "ac-zero", "0 ج"],
    [0.004, "ac-zero", "0 ج"],
    [-0.004, "ac-zero", "0 ج"],
  ])("value %s has class %s and text %j", (value, cls, text) => {
    expect(balanceClass(value)).toBe(cls);
    expect(balanceText(value, "EGP")).toBe(text);
  });

  it("uses renamed symbols and falls back to the code", () => {
    applyCurrencies({ EGP: { n: "جنيه مصري", s: "جم" } });
    expect(balanceText(1100, "EGP")).toBe("1,100 جم عليه");
    expect(balanceText(-2, "SAR")).toBe("2 SAR له");
  });

  it("restarts running balances from an opening amount", () => {
    expect(withRunningBalances(DEMO_CUSTOMER.e, 250).map((e) => e.bal)).toEqual([1250, 850, 1350]);
  });

  it("leaves the entries untouched and caches by party object", () => {
    const rows = runningBalances(DEMO_CUSTOMER);
    expect(runningBalances(DEMO_CUSTOMER)).toBe(rows);
    expect(DEMO_CUSTOMER.e[0]).not.toHaveProperty("bal");
    const changed: Party = { ...DEMO_CUSTOMER, e: [...DEMO_CUSTOMER.e, entry("e3", 0, 100)] };
    expect(runningBalances(changed).map((e) => e.bal)).toEqual([1000, 600, 1100, 1000]);
    expect(balanceOf(changed)).toBe(1000);
    expect(balanceOf(DEMO_CUSTOMER)).toBe(1100);
  });
});

describe("trading volume", () => {
  it.each<[string, Party, { v: number; n: number; last: string }]>([
    ["customer debits", DEMO_CUSTOMER, { v: 1500, n: 2, last: "3/1" }],
    ["supplier credits", supplier, { v: 1000, n: 1, last: "1/2/2026" }],
    [
      "last non-empty date, tenths summed exactly",
      {
        id: "c-v",
        name: "v",
        cur: "EGP",
        e: [entry("a", 0.1, 0, "4/4"), entry("b", 0.2, 0, "5/4"), entry("c", 0, 9, "  ")],
      },
      { v: 0.3, n: 2, last: "5/4" },
    ],
  ])("%s", (_label, party, expected) => {
    expect(tradingVolume(party)).toEqual(expected);
  });
});

describe("party search", () => {
  const party: Party = {
    id: "c-q",
    name: "شركة الأمل",
    cur: "EGP",
    e: [],
    biz: "أدوات منزلية",
    ph: "01012345678",
  };

  it.each([
    ["امل", true],
    ["الأمل", true],
    ["شركه", true],
    ["ادوات", true],
    ["٠١٠١٢", true],
    ["5678", true],
    ["النور", false],
  ])("%j finds it: %s", (query, found) => {
    expect(partyMatches(party, query)).toBe(found);
  });
});
