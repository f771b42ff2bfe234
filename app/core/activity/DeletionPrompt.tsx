// The deletion prompt every delete action shows, and the hook that runs the deletion flow
// behind it.
import { useCallback, useRef, useState, type ReactNode } from "react";
import { Dialog } from "../ui/Dialog";
import { Field, TextInput } from "../ui/Field";
import { toast } from "../ui/toast";
import {
  DELETE_CANCEL,
  DELETE_CONFIRM,
  DELETE_REASON_EXAMPLE,
  DELETE_REASON_LABEL,
  type Deletion,
  type DeletionResult,
  REASON_MAX,
  REMOVAL_FAILED,
  reasonAccepted,
  runDeletion,
} from "./deletion";

export interface DeletionPromptProps {
  open: boolean;
  /** The field's label; callers may name what goes, e.g. "سبب حذف الحساب وكل حركاته (إجباري)". */
  label?: string;
  /** Called with the trimmed reason. */
  onConfirm: (reason: string) => void;
  onCancel: () => void;
  /** While true the buttons wait (the PIN dialog or the removal is running). */
  busy?: boolean;
}

export function DeletionPrompt({
  open,
  label = DELETE_REASON_LABEL,
  onConfirm,
  onCancel,
  busy = false,
}: DeletionPromptProps) {
  const [reason, setReason] = useState("");
  const enabled = reasonAccepted(reason) && !busy;
  const confirm = () => {
    if (enabled) onConfirm(reason.trim());
  };
  // The confirm button is a plain button on purpose: the flow itself runs the delete PIN
  // check, and the shared button would run it a second time.
  return (
    <Dialog
      open={open}
      onClose={onCancel}
      title={DELETE_CONFIRM}
      footer={
        <>
          <button
            type="button"
            disabled={!enabled}
            onClick={confirm}
            data-testid="delete-confirm"
            className="inline-flex h-10 items-center justify-center rounded-lg bg-red-700 px-4 font-semibold text-white shadow-sm transition-colors hover:bg-red-800 disabled:pointer-events-none disabled:opacity-45"
          >
            {DELETE_CONFIRM}
          </button>
          <button
            type="button"
            onClick={onCancel}
            className="inline-flex h-10 items-center justify-center rounded-lg border border-line bg-card px-4 font-semibold text-ink shadow-xs hover:bg-kv-l/50"
          >
            {DELETE_CANCEL}
          </button>
        </>
      }
    >
      <Field label={label}>
        {({ id, describedBy }) => (
          <TextInput
            id={id}
            aria-describedby={describedBy}
            data-testid="delete-reason"
            value={reason}
            maxLength={REASON_MAX}
            placeholder={DELETE_REASON_EXAMPLE}
            autoFocus
            onChange={(event) => setReason(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") confirm();
            }}
          />
        )}
      </Field>
    </Dialog>
  );
}

export interface DeletionRequest extends Deletion {
  /** The prompt's label; the default label when left out. */
  readonly label?: string;
}

interface Asked {
  readonly seq: number;
  readonly request: DeletionRequest;
  readonly resolve: (result: DeletionResult) => void;
}

/**
 * A screen's door to the one deletion flow: ask() shows the prompt and, on confirm, runs
 * the PIN check, the audit record, the removal and the activity sentence; the returned
 * promise tells what happened. A refusal's message also shows in the toast. Render
 * `prompt` somewhere in the screen.
 */
export function useDeletion(): {
  ask: (request: DeletionRequest) => Promise<DeletionResult>;
  prompt: ReactNode;
} {
  const [asked, setAsked] = useState<Asked | null>(null);
  const [busy, setBusy] = useState(false);
  const askedRef = useRef<Asked | null>(null);
  const seqRef = useRef(0);

  const finish = useCallback((result: DeletionResult) => {
    const current = askedRef.current;
    askedRef.current = null;
    setAsked(null);
    setBusy(false);
    if (result.message) toast(result.message);
    current?.resolve(result);
  }, []);

  const ask = useCallback(
    (request: DeletionRequest) =>
      new Promise<DeletionResult>((resolve) => {
        // A second request while one is open replaces it; the earlier one counts as cancelled.
        askedRef.current?.resolve({ done: false, message: "" });
        seqRef.current += 1;
        const next = { seq: seqRef.current, request, resolve };
        askedRef.current = next;
        setBusy(false);
        setAsked(next);
      }),
    [],
  );

  const onConfirm = (reason: string) => {
    const current = askedRef.current;
    if (!current) return;
    setBusy(true);
    void runDeletion(current.request, reason).then(
      (result) => {
        if (askedRef.current === current) finish(result);
      },
      () => {
        if (askedRef.current === current) finish({ done: false, message: REMOVAL_FAILED });
      },
    );
  };

  const prompt = (
    <DeletionPrompt
      key={asked?.seq ?? 0}
      open={asked !== null}
      label={asked?.request.label}
      busy={busy}
      onConfirm={onConfirm}
      onCancel={() => {
        // Once confirmed, the flow runs to its end; the PIN dialog is the place to stop it.
        if (!busy) finish({ done: false, message: "" });
      }}
    />
  );
  return { ask, prompt };
}
