// Opening a call, WhatsApp or SMS link: through the phone shell's opener when it has one,
// else a new browser window. A link that cannot open is not worth an error on screen.
import { androidBridge } from "../core/bridge";

export function openLink(url: string): void {
  try {
    const android = androidBridge() as { openLink?: (url: string) => void } | undefined;
    if (android && typeof android.openLink === "function") {
      android.openLink(url);
      return;
    }
    window.open(url, "_blank", "noopener");
  } catch {
    // Nothing to tell: the user sees that nothing opened and can press again.
  }
}

/**
 * Two short 880 Hz tones for dues that came due. Some systems have no audio or refuse to play
 * before the user touched the page; the bell on screen still shows, so failures stay quiet.
 */
export function beep(): void {
  try {
    const AudioCtx =
      window.AudioContext ??
      (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
    if (!AudioCtx) return;
    const ctx = new AudioCtx();
    for (const start of [0, 0.22]) {
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.frequency.value = 880;
      gain.gain.value = 0.12;
      osc.connect(gain);
      gain.connect(ctx.destination);
      osc.start(ctx.currentTime + start);
      osc.stop(ctx.currentTime + start + 0.15);
    }
    setTimeout(() => void ctx.close().catch(() => undefined), 1000);
  } catch {
    // No sound is no fault.
  }
}
