// What the searches find among the parties: the parties themselves (by name in the quick
// search, by name, phone and notes in the general search) and every ledger entry.
import { topByScore } from "../core/search/fuzzy";
import {
  type FoundRow,
  LastOnes,
  collect,
  registerFindGroup,
  registerQuickGroup,
  textReader,
} from "../core/search/find";
import { openRecord } from "../core/shell/openers";
import { moneyText, quantityText } from "../core/values";
import { balanceOf, balanceText } from "./balance";
import { currencySymbol } from "./currency";
import { allParties } from "./parties";
import { partiesSet } from "./partiesSet";
import { type Entry, type Party, isSupplier } from "./records";

const kindOf = (party: Party) => (isSupplier(party) ? "مورد" : "عميل");
const openLedger = (party: Party) => (navigate: (screen: string) => void) =>
  openRecord("party", party.id, navigate);

function partyRow(party: Party): FoundRow {
  return {
    key: party.id,
    title: party.name,
    detail: `${kindOf(party)} · ${party.e.length} حركة`,
    figure: balanceText(balanceOf(party), party.cur),
    data: true,
    open: openLedger(party),
  };
}

registerQuickGroup({
  id: "parties",
  title: "العملاء والموردين",
  order: 10,
  perm: "parties",
  search: (query, limit) => {
    const top = topByScore(query, allParties(partiesSet.get()), (p) => p.name, limit);
    return {
      count: top.length,
      rows: top.map(({ record, score }) => ({
        ...partyRow(record),
        detail: kindOf(record),
        score,
      })),
    };
  },
});

const partyText = textReader((p: Party) => [p.name, p.ph, p.nt]);

registerFindGroup({
  id: "parties",
  title: "العملاء والموردين",
  order: 10,
  perm: "parties",
  search: (q, limit) =>
    collect(allParties(partiesSet.get()), (party) => partyText(party).includes(q), partyRow, limit),
});

interface EntryOf {
  readonly party: Party;
  readonly entry: Entry;
}

function entryRow({ party, entry }: EntryOf): FoundRow {
  let detail = entry.d;
  if (entry.qi) detail += ` · توريد ${quantityText(entry.qi)}`;
  if (entry.qo) detail += ` · بيع ${quantityText(entry.qo)}`;
  const sym = currencySymbol(party.cur);
  return {
    key: party.id + ":" + entry.id,
    title: entry.t || "حركة",
    who: party.name + " ·",
    detail,
    figure: entry.db ? `مدين ${moneyText(entry.db)} ${sym}` : `دائن ${moneyText(entry.cr)} ${sym}`,
    data: true,
    open: openLedger(party),
  };
}

const entryFields = (e: Entry) => [e.t, e.d, e.db, e.cr];
const entryText = textReader(entryFields);
// All of a party's entry texts in one string, so a party none of whose entries match costs a
// single comparison; kept per entries array, which a change always replaces.
const entriesText = textReader((entries: readonly Entry[]) => entries.flatMap(entryFields));
const nameText = textReader((p: Party) => [p.name]);

registerFindGroup({
  id: "entries",
  title: "حركات الحسابات (بيع وشراء وتوريد ودفعات)",
  order: 20,
  perm: "parties",
  search: (q, limit) => {
    // A tight loop: this runs on every keystroke over every entry of every party.
    const last = new LastOnes<EntryOf>(limit);
    let count = 0;
    for (const party of allParties(partiesSet.get())) {
      if (nameText(party).includes(q)) {
        // Every entry of a party found by its name matches: counted, and only the last few
        // can still be among the newest rows.
        count += party.e.length;
        for (let i = Math.max(0, party.e.length - limit); i < party.e.length; i++) {
          last.push({ party, entry: party.e[i]! });
        }
        continue;
      }
      if (!entriesText(party.e).includes(q)) continue;
      for (const entry of party.e) {
        if (!entryText(entry).includes(q)) continue;
        count += 1;
        last.push({ party, entry });
      }
    }
    return { count, rows: last.newest().map(entryRow) };
  },
});

const WARM_PARTIES = 100;

/**
 * Builds the search texts of every party a few at a time, between other work, so the first
 * keystroke over a big shop finds them made instead of making them all in one long task. A
 * posting replaces only its party's entries, so only that party's text is made again.
 */
export function warmEntryTexts(): Promise<void> {
  const parties = allParties(partiesSet.get());
  return new Promise((done) => {
    let next = 0;
    const step = () => {
      const end = Math.min(parties.length, next + WARM_PARTIES);
      for (; next < end; next++) {
        nameText(parties[next]!);
        entriesText(parties[next]!.e);
      }
      if (next < parties.length) setTimeout(step, 0);
      else done();
    };
    step();
  });
}

const WARM_AFTER_MS = 3000;

if (typeof window !== "undefined") {
  void partiesSet.whenReady.then(() => setTimeout(() => void warmEntryTexts(), WARM_AFTER_MS));
}
