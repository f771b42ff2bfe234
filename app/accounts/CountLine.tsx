// The line under the product name: how many customers and suppliers the books hold.
import { useRecordSet } from "../core/records/shared";
import { registerSubtitle } from "../core/shell/mainScreenParts";
import { PRODUCT_NAME } from "../core/shell/product";
import { allParties, customersOf, suppliersOf } from "./parties";
import { partiesSet } from "./partiesSet";

/** "P · N عميل، M مورد" from the party slots, redrawn when they change. */
function CountLine() {
  const parties = allParties(useRecordSet(partiesSet));
  return `${PRODUCT_NAME} · ${customersOf(parties).length} عميل، ${suppliersOf(parties).length} مورد`;
}

registerSubtitle(CountLine);
