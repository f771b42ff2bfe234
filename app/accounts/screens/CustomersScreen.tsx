import { registerScreen } from "../../core/shell/screens";
import { DeleteAllCustomers } from "../../safety/DeleteAllCustomers";
import { PartyListScreen } from "./PartyListScreen";
import { CollectionBanner } from "../../money/dues/DashboardAlerts";
import { registerScreenPlaces } from "../../core/search/screenSearch";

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
registerScreenPlaces("home", { keywords: "عملاء زبائن عميل زبون حسابات" });
registerScreenPlaces("supp", { keywords: "موردين مورد شركات" });
