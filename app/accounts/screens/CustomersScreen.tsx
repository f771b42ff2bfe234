import { registerScreen } from "../../core/shell/screens";
import { DeleteAllCustomers } from "../../safety/DeleteAllCustomers";
import { PartyListScreen } from "./PartyListScreen";

export function CustomersScreen() {
  return (
    <>
      <PartyListScreen kind="customer" />
      <DeleteAllCustomers />
    </>
  );
}

export function SuppliersScreen() {
  return <PartyListScreen kind="supplier" />;
}

registerScreen("home", CustomersScreen);
registerScreen("supp", SuppliersScreen);
