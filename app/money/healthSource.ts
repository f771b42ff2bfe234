// What the data checks read from the cash boxes.
import { registerHealthSource } from "../core/health/sources";
import { currentBoxes } from "./cashSet";

registerHealthSource("cash", () => ({ boxes: currentBoxes() }));
