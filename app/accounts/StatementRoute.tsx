// The registered screen "stmt": the selected party from the shared party slots, the settings,
// the toast and the way back, handed to the statement screen.
import { useMemo } from "react";
import { useNavigate } from "../core/shell/context";
import { registerScreen } from "../core/shell/screens";
import { useSharedKey } from "../core/shell/shared";
import { storageGuard } from "../core/store";
import { toast } from "../core/ui/toast";
import { findParty, updateParty, type Slots } from "./parties";
import type { Party } from "./records";
import { useSelectedPartyId } from "./selection";
import { normaliseSettings } from "./settings";
import { StatementScreen } from "./StatementScreen";

const slotOf = (value: unknown): readonly Party[] =>
  Array.isArray(value) ? (value as Party[]) : [];

export function StatementRoute() {
  const navigate = useNavigate();
  const selected = useSelectedPartyId();
  const [one, setOne] = useSharedKey<unknown>("acct.slot1.v1");
  const [two, setTwo] = useSharedKey<unknown>("acct.slot2.v1");
  const [three, setThree] = useSharedKey<unknown>("acct.slot3.v1");
  const [storedSettings] = useSharedKey<unknown>("acct.set.v1");
  const slots: Slots = [slotOf(one), slotOf(two), slotOf(three)];
  const party = selected ? findParty(slots, selected) : undefined;

  const settings = useMemo(() => normaliseSettings(storedSettings), [storedSettings]);

  const saveParty = (next: Party): string => {
    const change = updateParty(slots, next.id, () => next, storageGuard);
    if (!change.ok) return change.err;
    // Only the slot holding the party changed; the others keep their identity.
    if (change.slots[0] !== slots[0]) setOne(change.slots[0]);
    if (change.slots[1] !== slots[1]) setTwo(change.slots[1]);
    if (change.slots[2] !== slots[2]) setThree(change.slots[2]);
    return "";
  };

  return (
    <StatementScreen
      party={party}
      settings={settings}
      onSaveParty={saveParty}
      onBack={() => navigate("ledger")}
      toast={toast}
    />
  );
}

registerScreen("stmt", StatementRoute);
