// The UI component set every screen uses.
export { cn } from "./cn";
export { Button, textOf, type ButtonProps, type ButtonSize, type ButtonVariant } from "./Button";
export {
  editsOrDeletes,
  hiddenSection,
  needsDeleteCheck,
  runDeleteCheck,
  setDeleteCheck,
} from "./buttonGuard";
export { Card, type CardProps } from "./Card";
export { Callout, type CalloutProps, type CalloutTone } from "./Callout";
export {
  Check,
  Field,
  NumberInput,
  Select,
  TextArea,
  TextField,
  TextInput,
  controlClass,
} from "./Field";
export { PartyPicker, type PartyPickerProps, type PickerOption } from "./PartyPicker";
export { Dialog, Drawer } from "./Dialog";
export { DataTable, type Column, type DataTableProps } from "./DataTable";
export { BarChart, DotChart, type ChartPoint } from "./charts";
export { ToastLine } from "./Toast";
export { toast, toastText, useToastText, TOAST_MS } from "./toast";
export { useBackEntry, BackEntriesContext, type BackEntries } from "./backEntry";
export { rowWindow, type RowWindow } from "./virtual";
export { nolang } from "./nolang";
