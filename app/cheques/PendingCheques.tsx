// The block of a party's ledger page that lists its cheques still waiting. They are shown for
// information only: nothing of theirs is in the balance until a cheque is cleared.
import type { Party } from "../accounts/records";
import { useRecordSet } from "../core/records/shared";
import { Card } from "../core/ui";
import {
  LEDGER_BLOCK_NOTE,
  ledgerBlockTitle,
  ledgerChequeLine,
  pendingOf,
  readCheques,
} from "./cheques";
import { chequesSet } from "./chequesSet";
import { registerSlotPanel } from "../core/shell/slots";
import { LEDGER_PARTY } from "../accounts/screens/slots";

export function PendingCheques({ party }: { party: Party }) {
  const pending = pendingOf(readCheques(useRecordSet(chequesSet)), party.id);
  if (!pending.length) return null;
  return (
    <Card title={ledgerBlockTitle(pending.length)}>
      <div className="flex flex-col gap-2" data-testid="pending-cheques">
        <p className="text-sm text-mute">{LEDGER_BLOCK_NOTE}</p>
        <ul className="num">
          {pending.map((c) => (
            <li key={c.id}>{ledgerChequeLine(c)}</li>
          ))}
        </ul>
      </div>
    </Card>
  );
}

registerSlotPanel(LEDGER_PARTY, 1, PendingCheques);
