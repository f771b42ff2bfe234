import { latinDigits } from "./values";

/**
 * Digits for call and WhatsApp links: Latin digits only (any digit form read), a leading "00"
 * dropped, otherwise a leading "0" becomes the Egyptian country code "20".
 */
export function phoneForLinks(text: string | null | undefined): string {
  const digits = latinDigits(text ?? "").replace(/\D/g, "");
  if (digits.startsWith("00")) return digits.slice(2);
  if (digits.startsWith("0")) return "20" + digits.slice(1);
  return digits;
}
