// Every screen module of the application, imported once so each registers itself. A new
// screen module calls registerScreen(id, Component) at load (the id must have a row in the
// screen table of core/shell/screens.ts) and gets one import line here.
import "./core/shell/MoreScreen";
import "./core/health/HealthScreen";
import "./accounts/screens/CustomersScreen";
import "./accounts/screens/LedgerScreen";
import "./accounts/screens/SafetyListsScreen";
import "./core/activity/ActivityScreen";
import "./core/activity/AuditScreen";
import "./core/UpdatesScreen";
import "./accounts/StatementRoute";
import "./accounts/SettingsScreen";
import "./accounts/RatesScreen";
import "./accounts/CountLine";
import "./stock/StockScreen";
import "./stock/SectionsSetting";
import "./money/TreasuryScreen";
import "./money/ExpensesScreen";
import "./money/ChequesScreen";
import "./core/users/UsersScreen";
import "./core/users/SettingsSections";
import "./safety/bin/BinScreen";
import "./safety/bin/BinOptions";
import "./accounts/reports/ReportsScreen";
import "./accounts/reports/ReceivablesScreen";
import "./accounts/reports/DuesStatementScreen";
import "./business/DashboardScreen";
import "./accounts/healthSource";
import "./stock/healthSource";
import "./money/healthSource";
import "./accounts/openers";
import "./accounts/searchGroups";
import "./stock/searchGroups";
import "./money/searchGroups";
import "./core/search/FindScreen";
import "./core/appearance/ThemeScreen";
import "./safety/BackupScreen";
