// The owner of the cash boxes with their entries.
import { registerSharedKey } from "../core/records/shared";

export const CASH_KEY = "acct.cash.v1";

export const cashSet = registerSharedKey<unknown>(CASH_KEY, []);
