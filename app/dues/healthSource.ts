// What the data checks read from the appointments book: every due, so that a pending one
// whose party is gone is reported.
import { registerHealthSource } from "../core/health/sources";
import { currentDues } from "./duesSet";

registerHealthSource("dues", () => ({ dues: currentDues() }));
