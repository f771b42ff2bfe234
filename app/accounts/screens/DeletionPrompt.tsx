// These screens hold one pending deletion at a time; the prompt and the flow behind it are the
// shared ones, so every deletion asks the same way and runs PIN → audit → removal → sentence.
import { useState } from "react";
import { DeletionPrompt as ReasonPrompt } from "../../core/activity/DeletionPrompt";
import { runDeletion, type Deletion } from "../../core/activity/deletion";
import { toast } from "../../core/ui";

export interface DeletionRequest {
  /** Label of the reason field; the flow's own label when left out. */
  readonly label?: string;
  readonly deletion: Deletion;
  /** Called once the deletion is done. */
  readonly onDone?: () => void;
}

export function DeletionPrompt({
  request,
  onClose,
}: {
  request: DeletionRequest | null;
  onClose: () => void;
}) {
  const [busy, setBusy] = useState(false);
  const confirm = async (reason: string) => {
    if (!request || busy) return;
    setBusy(true);
    try {
      const result = await runDeletion(request.deletion, reason);
      if (result.done) {
        onClose();
        request.onDone?.();
      } else if (result.message) toast(result.message);
    } finally {
      setBusy(false);
    }
  };
  return (
    <ReasonPrompt
      // A fresh prompt, with an empty reason, for every request.
      key={request ? request.deletion.what : ""}
      open={request !== null}
      label={request?.label}
      busy={busy}
      onConfirm={(reason) => void confirm(reason)}
      onCancel={onClose}
    />
  );
}
