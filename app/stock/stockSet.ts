// The owner of the stock items with their moves. Postings from the ledger, documents and the
// cashier change it through here, together with the other sets they touch.
import { registerSharedKey } from "../core/records/shared";

export const STOCK_KEY = "acct.inv.v1";

export const stockSet = registerSharedKey<unknown>(STOCK_KEY, []);
