// A barcode field's camera: one scan fills the field and closes the reader.
import { useState } from "react";
import { Button } from "../../core/ui";
import { BarcodeReader } from "./BarcodeReader";

export function ScanButton({ onCode }: { onCode: (code: string) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button size="sm" data-testid="scan-barcode" onClick={() => setOpen((o) => !o)}>
        مسح بالكاميرا
      </Button>
      {open && (
        <div className="basis-full sm:col-span-3">
          <BarcodeReader continuous={false} onCode={onCode} onClose={() => setOpen(false)} />
        </div>
      )}
    </>
  );
}
