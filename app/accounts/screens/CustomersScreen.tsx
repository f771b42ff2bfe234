import { registerScreen } from "../../core/shell/screens";
import { DeleteAllCustomers } from "../../safety/DeleteAllCustomers";
import { PartyListScreen } from "./PartyListScreen";
import { CollectionBanner } from "../../dues/DashboardAlerts";

export function CustomersScreen() {
  return (
    <>
      <CollectionBanner />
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
