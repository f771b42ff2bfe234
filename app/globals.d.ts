declare const __KELVORA_OAUTH_CID__: string;
declare const __KELVORA_OAUTH_SEC__: string;

interface Window {
  kelvorStandalone?: boolean;
}
