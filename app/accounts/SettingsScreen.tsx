// The settings screen "set": every registered settings section in its order. Modules add
// their own sections through registerSettingsSection.
import { useIdentity } from "../core/brand";
import { registerScreen } from "../core/shell/screens";
import { registerScreenPlaces } from "../core/search/screenSearch";
import { cn } from "../core/ui/cn";
import { CompanySection } from "./CompanySection";
import { CURRENCY_SECTION_TITLE, CurrencySection } from "./CurrencySection";
import { DataCheckSection } from "./DataCheckSection";
import { GeneralSettingsSection } from "./GeneralSettingsSection";
import { registerSettingsSection, settingsSections } from "../core/shell/settingsSections";

export function SettingsScreen() {
  return (
    <div className="grid items-start gap-5 lg:grid-cols-2" data-testid="settings-screen">
      {settingsSections().map(({ id, wide, Component }) => (
        <div key={id} data-section={id} className={cn("min-w-0", wide && "lg:col-span-2")}>
          <Component />
        </div>
      ))}
    </div>
  );
}

/** The company's own details step aside once the copy carries a brand name. */
function CompanyWhileUnbranded() {
  return useIdentity().brandName ? null : <CompanySection />;
}

registerSettingsSection({
  id: "currencies",
  order: 10,
  wide: true,
  title: CURRENCY_SECTION_TITLE,
  keywords: "عملة عملات دولار يورو ريال دينار رمز العملة",
  Component: CurrencySection,
});
registerSettingsSection({
  id: "general",
  order: 20,
  title: "إعدادات عامة",
  keywords: "خيارات ضبط عام",
  Component: GeneralSettingsSection,
});
registerSettingsSection({
  id: "data",
  order: 30,
  title: "سلامة البيانات",
  keywords: "فحص تالف حجم مساحة التخزين سليمة",
  Component: DataCheckSection,
});
registerSettingsSection({
  id: "company",
  order: 40,
  wide: true,
  title: "بيانات الشركة",
  keywords: "اسم الشركة العنوان تليفون شعار سجل تجاري بطاقة ضريبية",
  Component: CompanyWhileUnbranded,
});
registerScreen("set", SettingsScreen);
registerScreenPlaces("set", { keywords: "إعدادات ضبط خيارات" });
