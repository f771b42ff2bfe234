// The owner of the trade deals.
import { registerCurrencyCarrier } from "../accounts/currencyCarriers";
import { registerSharedKey } from "../core/records/shared";

export const DEALS_KEY = "acct.deals.v1";

export const dealsSet = registerSharedKey<unknown>(DEALS_KEY, []);

registerCurrencyCarrier(dealsSet);
