// The camera panel: the live picture, the caption, the caller's status line and the close
// button. Single mode hands over the first code and closes; continuous mode keeps reading and
// lets each new code through once (a repeat within the quiet time is the same scan).
import { useEffect, useRef, useState } from "react";
import { Button, Callout } from "../../core/ui";
import { repeatFilter } from "./repeat";
import {
  CAMERA_FAILED,
  CAPTION_CONTINUOUS,
  CAPTION_ONCE,
  CLOSE_CAMERA,
  scanSignal,
  startCamera,
} from "./reader";

export interface BarcodeReaderProps {
  readonly continuous: boolean;
  /** The caller's line under the caption ("✓ NAME", an unknown code, …). */
  readonly status?: string;
  readonly onCode: (code: string) => void;
  readonly onClose: () => void;
}

export function BarcodeReader({ continuous, status, onCode, onClose }: BarcodeReaderProps) {
  const video = useRef<HTMLVideoElement>(null);
  const [failed, setFailed] = useState(false);
  // The latest callbacks, so a new render does not restart the camera.
  const latest = useRef({ onCode, onClose, continuous });
  useEffect(() => {
    latest.current = { onCode, onClose, continuous };
  });
  useEffect(() => {
    let stop: (() => void) | null = null;
    let closed = false;
    const filter = repeatFilter();
    const element = video.current;
    if (!element) return;
    startCamera(element, (code) => {
      if (closed || !filter.accept(code)) return;
      scanSignal();
      const { onCode: handOver, onClose: close, continuous: keepOn } = latest.current;
      handOver(code);
      if (!keepOn) {
        closed = true;
        stop?.();
        close();
      }
    }).then(
      (stopper) => {
        if (closed) stopper();
        else stop = stopper;
      },
      () => {
        if (!closed) setFailed(true);
      },
    );
    return () => {
      closed = true;
      stop?.();
    };
  }, []);
  return (
    <div
      className="flex flex-col gap-2 rounded-xl border border-line bg-card p-3"
      data-testid="barcode-reader"
    >
      {failed ? (
        <div data-testid="camera-failed">
          <Callout tone="warn">{CAMERA_FAILED}</Callout>
        </div>
      ) : (
        <p className="text-sm font-semibold" data-testid="camera-caption">
          {continuous ? CAPTION_CONTINUOUS : CAPTION_ONCE}
        </p>
      )}
      <video
        ref={video}
        className={failed ? "hidden" : "max-h-64 w-full rounded-lg bg-black object-contain"}
        muted
        playsInline
      />
      {status ? (
        <p className="text-sm" data-testid="camera-status">
          {status}
        </p>
      ) : null}
      <Button onClick={onClose}>{CLOSE_CAMERA}</Button>
    </div>
  );
}
