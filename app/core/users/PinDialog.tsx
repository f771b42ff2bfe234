// The delete PIN dialog, drawn once for the whole page (the wipe page asks it too, before
// anyone has logged in). It serves one guarded action at a time.
import { useEffect, useState } from "react";
import { Button } from "../ui/Button";
import { Dialog } from "../ui/Dialog";
import { deletePin, type PinAnswer } from "./deletePin";

export const PIN_TITLE = "الرقم السري للحذف";
export const PIN_TEXT = "الحذف أو المسح محتاج الرقم السري اللي إنت حطيته.";

export function PinDialogHost() {
  const [request, setRequest] = useState<{ answer: PinAnswer; seq: number } | null>(null);
  const [pin, setPin] = useState("");
  const [message, setMessage] = useState("");

  useEffect(() => {
    let seq = 0;
    deletePin.setOpener((answer) => {
      seq += 1;
      setPin("");
      setMessage("");
      setRequest({ answer, seq });
    });
    return () => deletePin.setOpener(null);
  }, []);

  const cancel = () => {
    deletePin.cancel();
    setRequest(null);
  };
  const confirm = () => {
    if (!pin) return;
    const refused = deletePin.confirm(pin);
    if (refused) {
      setMessage(refused);
      setPin("");
      return;
    }
    setRequest(null);
  };

  return (
    <Dialog
      open={request !== null}
      onClose={cancel}
      title={PIN_TITLE}
      footer={
        <>
          <Button variant="primary" disabled={!pin} onClick={confirm} data-testid="pin-confirm">
            تأكيد
          </Button>
          <Button onClick={cancel}>إلغاء</Button>
        </>
      }
    >
      <p className="mb-3">{PIN_TEXT}</p>
      <input
        key={request?.seq ?? 0}
        type="password"
        inputMode="numeric"
        autoFocus
        dir="ltr"
        data-testid="pin-input"
        aria-label={PIN_TITLE}
        className="h-10 w-full rounded-lg border border-line bg-card px-3 text-center text-lg tracking-widest"
        value={pin}
        onChange={(event) => setPin(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            confirm();
          }
        }}
      />
      {message && (
        <p className="mt-2 text-sm font-semibold text-red-700" data-testid="pin-message">
          {message}
        </p>
      )}
    </Dialog>
  );
}
