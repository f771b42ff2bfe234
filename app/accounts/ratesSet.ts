// The owner of the exchange-rate records.
import { registerSharedKey } from "../core/records/shared";
import { RATES_KEY } from "./rates";

export const ratesSet = registerSharedKey<unknown>(RATES_KEY, []);
