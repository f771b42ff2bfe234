// Every screen module of the application, imported once so each registers itself. A new
// screen module calls registerScreen(id, Component) at load (the id must have a row in the
// screen table of core/shell/screens.ts) and gets one import line here.
import "./core/shell/MoreScreen";
import "./core/health/HealthScreen";
import "./accounts/SettingsScreen";
import "./accounts/RatesScreen";
