/** Every Arabic text in one source file, with "{}" where a template inserts a value. */
export function textsOf(code: string, fileName?: string): string[];
