// The locale the interface writes its own dates and times in. It follows the language
// record, so an English interface shows English month names and "AM"/"PM"; Arabic keeps
// Latin digits, like every amount on screen.
import { rawGet } from "../store";
import { LANG_KEY, localeOf, readLanguage } from "./language";

export function interfaceLocale(): string {
  const { app } = readLanguage(rawGet(LANG_KEY));
  return app === "en" ? localeOf("en") : `${localeOf("ar")}-u-nu-latn`;
}
