// What the data checks read from the cheque register.
import { registerHealthSource } from "../core/health/sources";
import { currentCheques } from "./chequesSet";

registerHealthSource("cheques", () => ({ cheques: currentCheques() }));
