import { version } from "../../../package.json";

/** The product name and version, as built. */
export const PRODUCT_NAME = "كلفورا";
export const APP_VERSION: string = version;
