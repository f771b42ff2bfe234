// The registered screen "stmt": the selected party from the shared party slots, the settings,
// the toast and the way back, handed to the statement screen.
import { useMemo } from "react";
import { useNavigate } from "../core/shell/context";
import { registerScreen } from "../core/shell/screens";
import { useRecordSet } from "../core/records/shared";
import { storageGuard } from "../core/store";
import { toast } from "../core/ui/toast";
import { findParty, updateParty } from "./parties";
import { partiesSet, slotChange } from "./partiesSet";
import type { Party } from "./records";
import { useSelectedPartyId } from "./selection";
import { StatementScreen } from "./StatementScreen";
import { useSettings } from "./useSettings";

export function StatementRoute() {
  const navigate = useNavigate();
  const selected = useSelectedPartyId();
  const slots = useRecordSet(partiesSet);
  const party = useMemo(
    () => (selected ? findParty(slots, selected) : undefined),
    [slots, selected],
  );
  const [settings] = useSettings();

  const saveParty = (next: Party): string =>
    partiesSet.apply(
      slotChange((current) => updateParty(current, next.id, () => next, storageGuard)),
    );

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
