// The business's name and heading lines for printed reports. The module that keeps the
// settings record supplies them; until it does, reports carry the product name alone.
import type { BrandIdentity } from "../export/document-painter";
import { PRODUCT_NAME } from "./shell/product";

let source: () => BrandIdentity = () => ({ name: PRODUCT_NAME, line: "", note: "", logo: "" });

export function registerBrandSource(read: () => BrandIdentity): void {
  source = read;
}

/** The heading of a printed report as the settings read now. */
export function currentBrand(): BrandIdentity {
  return source();
}
