import { registerScreen } from "../../core/shell/screens";
import { PartyListScreen } from "./PartyListScreen";

export function CustomersScreen() {
  return <PartyListScreen kind="customer" />;
}

export function SuppliersScreen() {
  return <PartyListScreen kind="supplier" />;
}

registerScreen("home", CustomersScreen);
registerScreen("supp", SuppliersScreen);
