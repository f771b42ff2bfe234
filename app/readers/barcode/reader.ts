// The camera barcode reader shared by the cashier and the stock screens. The decoding library
// is large, so it is loaded from the served "ocr/" folder on first use instead of being part of
// the application script.
export const READER_SCRIPT = "ocr/zxing.min.js";

export const CAMERA_FAILED =
  "تعذر تشغيل الكاميرا. اسمح للبرنامج باستخدام الكاميرا، أو اكتب الباركود يدويا.";
export const CAPTION_CONTINUOUS = "وجّه الكاميرا على الباركود. كل صنف بيتضاف لوحده.";
export const CAPTION_ONCE = "وجّه الكاميرا على الباركود";
export const CLOSE_CAMERA = "إغلاق الكاميرا";

interface DecodeResult {
  getText(): string;
}

interface Controls {
  stop(): void;
}

export interface ZxingReader {
  decodeFromVideoDevice(
    deviceId: string | null,
    video: HTMLVideoElement,
    callback: (result: DecodeResult | undefined, error: unknown) => void,
  ): Promise<Controls | void>;
  reset(): void;
}

interface ZxingGlobal {
  BrowserMultiFormatReader: new () => ZxingReader;
}

let loading: Promise<ZxingGlobal> | null = null;

/** The library, loaded once for the page's lifetime; a failed load may be tried again. */
export function loadReaderLibrary(): Promise<ZxingGlobal> {
  const ready = (window as unknown as { ZXing?: ZxingGlobal }).ZXing;
  if (ready) return Promise.resolve(ready);
  loading ??= new Promise<ZxingGlobal>((resolve, reject) => {
    const script = document.createElement("script");
    script.src = READER_SCRIPT;
    script.async = true;
    script.onload = () => {
      const lib = (window as unknown as { ZXing?: ZxingGlobal }).ZXing;
      if (lib) resolve(lib);
      else reject(new Error("reader library missing"));
    };
    script.onerror = () => reject(new Error("reader library did not load"));
    document.head.appendChild(script);
  }).catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}

/**
 * Starts decoding from the default camera into the video element; every decoded text goes to
 * onCode. Answers the stop function, or throws when the camera or the library cannot start.
 */
export async function startCamera(
  video: HTMLVideoElement,
  onCode: (text: string) => void,
): Promise<() => void> {
  if (!navigator.mediaDevices?.getUserMedia) throw new Error("no camera");
  const lib = await loadReaderLibrary();
  const reader = new lib.BrowserMultiFormatReader();
  const controls = await reader.decodeFromVideoDevice(null, video, (result) => {
    const text = result?.getText().trim();
    if (text) onCode(text);
  });
  return () => {
    controls?.stop();
    reader.reset();
  };
}

let audio: AudioContext | null = null;

/** The scan signal: a 120 ms sine at 1,040 Hz and a 40 ms vibration where there is one. */
export function scanSignal(): void {
  try {
    audio ??= new AudioContext();
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = "sine";
    osc.frequency.value = 1040;
    gain.gain.value = 0.25;
    osc.connect(gain).connect(audio.destination);
    osc.start();
    osc.stop(audio.currentTime + 0.12);
  } catch {
    // No audio output: the scan still counts.
  }
  try {
    navigator.vibrate?.(40);
  } catch {
    // No vibration on a desktop.
  }
}
