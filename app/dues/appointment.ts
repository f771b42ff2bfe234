// The appointment widget of the document editor and the ledger entry form, with its value.
export * from "./appointmentValue";
export { AppointmentWidget, type AppointmentWidgetProps } from "./AppointmentWidget";
