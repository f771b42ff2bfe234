import { cn } from "./cn";

export interface ChartPoint {
  readonly label: string;
  readonly value: number;
}

interface ChartProps {
  data: readonly ChartPoint[];
  height?: number;
  className?: string;
  /** Text for a value, shown in the tooltip. */
  format?: (value: number) => string;
  title?: string;
}

const plain = (value: number) => value.toLocaleString("en-US", { maximumFractionDigits: 2 });

/** Small bar chart at a fixed height, as wide as its box; bars read right to left like the
 * labels. Negative values hang below the base line in the accent colour. */
export function BarChart({ data, height = 140, className, format = plain, title }: ChartProps) {
  const top = Math.max(0, ...data.map((d) => d.value));
  const bottom = Math.min(0, ...data.map((d) => d.value));
  const span = top - bottom || 1;
  return (
    <figure className={cn("w-full", className)} role="img" aria-label={title ?? "رسم بياني"}>
      <div className="flex items-stretch gap-1.5" style={{ height }}>
        {data.map((point, i) => {
          return (
            <div
              key={`${point.label}-${i}`}
              className="flex flex-1 flex-col"
              title={`${point.label}: ${format(point.value)}`}
            >
              <div
                className="flex flex-col justify-end"
                style={{ flexBasis: `${(top / span) * 100}%` }}
              >
                {point.value >= 0 && (
                  <div
                    className="mx-auto w-full max-w-10 rounded-t bg-kv"
                    style={{ height: `${top > 0 ? (point.value / top) * 100 : 0}%` }}
                  />
                )}
              </div>
              <div className="border-t border-line" />
              <div
                className="flex flex-col justify-start"
                style={{ flexBasis: `${(-bottom / span) * 100}%` }}
              >
                {point.value < 0 && (
                  <div
                    className="mx-auto w-full max-w-10 rounded-b bg-gold"
                    style={{ height: `${(point.value / bottom) * 100}%` }}
                  />
                )}
              </div>
            </div>
          );
        })}
      </div>
      <div className="mt-1 flex gap-1.5">
        {data.map((point, i) => (
          <span key={`${point.label}-${i}`} className="num flex-1 text-center text-xs text-mute">
            {point.label}
          </span>
        ))}
      </div>
    </figure>
  );
}

/** Small dot chart of a series, newest on the left, joined by a thin line. */
export function DotChart({ data, height = 120, className, format = plain, title }: ChartProps) {
  const width = Math.max(2, data.length) * 24;
  const top = Math.max(...data.map((d) => d.value), 0);
  const bottom = Math.min(...data.map((d) => d.value), 0);
  const span = top - bottom || 1;
  const points = data.map((point, i) => ({
    ...point,
    x: width - 12 - i * 24,
    y: 8 + ((top - point.value) / span) * (height - 16),
  }));
  return (
    <figure className={cn("w-full", className)}>
      <svg
        viewBox={`0 0 ${width} ${height}`}
        className="h-auto w-full"
        role="img"
        aria-label={title ?? "رسم بياني"}
      >
        <polyline
          points={points.map((p) => `${p.x},${p.y}`).join(" ")}
          fill="none"
          stroke="var(--kv-green-l)"
          strokeWidth={2}
        />
        {points.map((p, i) => (
          <circle key={`${p.label}-${i}`} cx={p.x} cy={p.y} r={4} fill="var(--kv-green)">
            <title>{`${p.label}: ${format(p.value)}`}</title>
          </circle>
        ))}
      </svg>
    </figure>
  );
}
