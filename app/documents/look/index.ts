// How documents look, read and leave the application: the paper and its looks, the share
// text and PDF, the register and the reconciliation.
export { DocumentLooks } from "./DocumentLooks";
export { BrandHead, DocumentPaper, SignatureStrip } from "./DocumentPaper";
export { DocumentShareActions } from "./DocumentShareActions";
export { DocumentRegister } from "./DocumentRegister";
export { DocumentReconciliation } from "./DocumentReconciliation";
export {
  type DocStatus,
  STATUS_LABELS,
  documentShareText,
  documentStatus,
  whatsappLink,
} from "./content";
export { documentTitle, labelFor } from "./labels";
export { reconcileDocuments, type Reconciliation } from "./reconcile";
export { documentPaintable, documentPdf, documentQrText, shareDocumentPdf } from "./pdf";
export { TEMPLATES, readTemplate, type TemplateKey } from "./templates";
export { useDocLang, useDocuments, useTemplate } from "./state";
