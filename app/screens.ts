// Every screen module of the application, imported once so each registers itself.
import "./core/shell/MoreScreen";
import "./core/health/HealthScreen";
