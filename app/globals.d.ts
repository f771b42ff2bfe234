declare const __KELVORA_OAUTH_CID__: string;
declare const __KELVORA_OAUTH_SEC__: string;
declare const __KELVORA_APP_VC__: number;

interface Window {
  kelvorStandalone?: boolean;
}
