// The reason prompt that opens every deletion of this screen set. The buttons here are plain
// on purpose: the deletion flow itself asks for the delete PIN after the reason, so the PIN
// must not be asked again (or before the reason) by a guarded button.
import { useState } from "react";
import {
  DELETE_CANCEL,
  DELETE_CONFIRM,
  DELETE_REASON_EXAMPLE,
  DELETE_REASON_LABEL,
  reasonAccepted,
  runDeletion,
  type Deletion,
} from "../../core/activity/deletion";
import { Dialog, Field, TextInput, cn, toast } from "../../core/ui";

export interface DeletionRequest {
  readonly title: string;
  /** Label of the reason field; the flow's own label when left out. */
  readonly label?: string;
  readonly deletion: Deletion;
  /** Called once the deletion is done. */
  readonly onDone?: () => void;
}

const plainButton =
  "inline-flex h-10 items-center justify-center rounded-lg px-4 text-[0.95rem] font-semibold " +
  "transition-colors disabled:pointer-events-none disabled:opacity-45";

export function DeletionPrompt({
  request,
  onClose,
}: {
  request: DeletionRequest | null;
  onClose: () => void;
}) {
  const [reason, setReason] = useState("");
  const [busy, setBusy] = useState(false);
  const close = () => {
    setReason("");
    onClose();
  };
  const confirm = async () => {
    if (!request || busy) return;
    setBusy(true);
    try {
      const result = await runDeletion(request.deletion, reason);
      if (result.done) {
        close();
        request.onDone?.();
      } else if (result.message) toast(result.message);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open={request !== null}
      onClose={close}
      title={request?.title ?? ""}
      footer={
        <>
          <button
            type="button"
            data-testid="delete-confirm"
            className={cn(plainButton, "bg-red-700 text-white hover:bg-red-800")}
            disabled={!reasonAccepted(reason) || busy}
            onClick={() => void confirm()}
          >
            {DELETE_CONFIRM}
          </button>
          <button
            type="button"
            className={cn(plainButton, "border border-line bg-card text-ink hover:bg-kv-l/50")}
            onClick={close}
          >
            {DELETE_CANCEL}
          </button>
        </>
      }
    >
      {request && (
        <Field label={request.label ?? DELETE_REASON_LABEL} hint={DELETE_REASON_EXAMPLE}>
          {({ id, describedBy }) => (
            <TextInput
              id={id}
              autoFocus
              aria-describedby={describedBy}
              data-testid="delete-reason"
              maxLength={200}
              value={reason}
              onChange={(event) => setReason(event.target.value)}
            />
          )}
        </Field>
      )}
    </Dialog>
  );
}
