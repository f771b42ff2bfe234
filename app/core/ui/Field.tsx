import {
  useId,
  type InputHTMLAttributes,
  type ReactNode,
  type SelectHTMLAttributes,
  type TextareaHTMLAttributes,
} from "react";
import { cn } from "./cn";

export const controlClass =
  "w-full rounded-lg border border-line bg-card px-3 text-[0.95rem] text-ink shadow-xs transition-colors " +
  "placeholder:text-mute/70 hover:border-kv/40 focus:border-kv focus:ring-3 focus:ring-kv/15 focus:outline-none " +
  "disabled:opacity-50 aria-invalid:border-red-500 aria-invalid:ring-red-500/15";

export interface FieldProps {
  label: string;
  hint?: ReactNode;
  error?: string;
  className?: string;
  /** Renders the control with the ids that tie label, hint and error to it. */
  children: (ids: { id: string; describedBy?: string; invalid: boolean }) => ReactNode;
}

/** A labelled form field with an optional hint and an error line under the control. */
export function Field({ label, hint, error, className, children }: FieldProps) {
  const id = useId();
  const noteId = `${id}-note`;
  return (
    <div className={cn("flex flex-col gap-1.5", className)}>
      <label htmlFor={id} className="text-sm font-semibold text-ink">
        {label}
      </label>
      {children({ id, describedBy: hint || error ? noteId : undefined, invalid: !!error })}
      {(error || hint) && (
        <p id={noteId} className={cn("text-sm", error ? "text-red-700" : "text-mute")}>
          {error || hint}
        </p>
      )}
    </div>
  );
}

export function TextInput({ className, ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return <input className={cn(controlClass, "h-10", className)} {...rest} />;
}

/** A labelled one-line text field; a secret one hides what is typed. */
export function TextField({
  label,
  value,
  onChange,
  secret,
  testId,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  secret?: boolean;
  testId?: string;
}) {
  return (
    <Field label={label}>
      {({ id }) => (
        <TextInput
          id={id}
          type={secret ? "password" : "text"}
          autoComplete="off"
          data-testid={testId}
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
}

/** A number field: Latin digits, left to right, and the numeric keyboard on phones. */
export function NumberInput({ className, ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return (
    <input
      inputMode="decimal"
      dir="ltr"
      className={cn(controlClass, "num h-10 text-right", className)}
      {...rest}
    />
  );
}

export function Select({ className, ...rest }: SelectHTMLAttributes<HTMLSelectElement>) {
  return <select className={cn(controlClass, "h-10 pe-8", className)} {...rest} />;
}

export function TextArea({ className, ...rest }: TextareaHTMLAttributes<HTMLTextAreaElement>) {
  return <textarea className={cn(controlClass, "min-h-24 py-2 leading-7", className)} {...rest} />;
}

/** A check box with its label on the reading side. */
export function Check({
  label,
  className,
  ...rest
}: InputHTMLAttributes<HTMLInputElement> & { label: string }) {
  return (
    <label
      className={cn("inline-flex cursor-pointer items-center gap-2 text-[0.95rem]", className)}
    >
      <input type="checkbox" className="size-4 accent-(--kv-green)" {...rest} />
      <span>{label}</span>
    </label>
  );
}
