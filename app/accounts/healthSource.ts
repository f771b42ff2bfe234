// What the data checks read from the parties, and how their one repair removes empty entries
// and puts them back.
import { registerEntryRepair, registerHealthSource } from "../core/health/sources";
import type { RepairRow } from "../core/health/sources";
import { sizeEstimate } from "../core/store";
import type { Slots } from "./parties";
import { allParties } from "./parties";
import { partiesSet } from "./partiesSet";
import type { Entry, Party } from "./records";

function byParty(rows: readonly RepairRow[]): Map<string, RepairRow[]> {
  const map = new Map<string, RepairRow[]>();
  for (const row of rows) {
    const list = map.get(row.pid);
    if (list) list.push(row);
    else map.set(row.pid, [row]);
  }
  return map;
}

/** Each slot with the given parties changed; untouched parties and slots keep their identity. */
function changeParties(slots: Slots, change: (party: Party) => Party): Slots {
  const next = slots.map((slot) => {
    let changed = false;
    const parties = slot.map((party) => {
      const after = change(party);
      if (after !== party) changed = true;
      return after;
    });
    return changed ? parties : slot;
  });
  return [next[0]!, next[1]!, next[2]!];
}

export function removeEntriesChange(rows: readonly RepairRow[]) {
  const map = byParty(rows);
  return (slots: Slots): Slots =>
    changeParties(slots, (party) => {
      const gone = map.get(party.id);
      if (!gone) return party;
      const ids = new Set(gone.map((row) => row.e.id));
      return { ...party, e: party.e.filter((entry) => !ids.has(entry.id)) };
    });
}

export function restoreEntriesChange(rows: readonly RepairRow[]) {
  const map = byParty(rows);
  return (slots: Slots): Slots =>
    changeParties(slots, (party) => {
      const back = map.get(party.id);
      if (!back) return party;
      // An entry that is somehow present again is not doubled.
      const present = new Set(party.e.map((entry) => entry.id));
      const add = back.filter((row) => !present.has(row.e.id)).map((row) => row.e as Entry);
      return add.length === 0 ? party : { ...party, e: [...party.e, ...add] };
    });
}

registerHealthSource("parties", () => {
  const slots = partiesSet.get();
  return { parties: allParties(slots), slotSizes: slots.map((slot) => sizeEstimate(slot)) };
});

registerEntryRepair({
  remove: (rows) => partiesSet.step(removeEntriesChange(rows)),
  restore: (rows) => partiesSet.step(restoreEntriesChange(rows)),
});
