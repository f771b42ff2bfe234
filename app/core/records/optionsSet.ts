// The owner of the general options record ("acct.opt.v1"): the bin's retention and the other
// choices the options screen keeps.
import { OPTION_DEFAULTS } from "../store/options";
import { registerSharedKey } from "./shared";

export const optionsSet = registerSharedKey<unknown>("acct.opt.v1", { ...OPTION_DEFAULTS });
