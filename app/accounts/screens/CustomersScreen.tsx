import { registerScreen } from "../../core/shell/screens";
import { Slot } from "../../core/shell/slots";
import { PartyListScreen } from "./PartyListScreen";
import { registerScreenPlaces } from "../../core/search/screenSearch";
import { CUSTOMERS_BOTTOM, CUSTOMERS_TOP } from "./slots";

export function CustomersScreen() {
  return (
    <>
      <Slot name={CUSTOMERS_TOP} props={{}} />
      <PartyListScreen kind="customer" />
      <Slot name={CUSTOMERS_BOTTOM} props={{}} />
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
