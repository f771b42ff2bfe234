// What the data checks read from the cash boxes and the cheque register.
import { registerHealthSource } from "../core/health/sources";
import { currentBoxes } from "./cashSet";
import { currentCheques } from "./chequesSet";

registerHealthSource("cash", () => ({ boxes: currentBoxes() }));
registerHealthSource("cheques", () => ({ cheques: currentCheques() }));
