// How other screens open a party: select it and show its ledger.
import { registerOpener } from "../core/shell/openers";
import { selectParty } from "./selection";

registerOpener("party", (id, navigate) => {
  selectParty(id);
  navigate("ledger");
});
