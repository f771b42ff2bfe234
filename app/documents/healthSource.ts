// What the data checks read from the documents: the party each one is for and the ledger
// entries it posted. The repair of empty entries reads them too, so that an entry a document
// posted is never removed as empty.
import { registerHealthSource } from "../core/health/sources";
import { currentDocs } from "./docsSet";

registerHealthSource("docs", () => ({ docs: currentDocs() }));
