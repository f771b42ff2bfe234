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

/** Small bar chart; bars read right to left like the labels. Negative values hang below
 * the base line in the accent colour. */
export function BarChart({ data, height = 140, className, format = plain, title }: ChartProps) {
  const width = Math.max(1, data.length) * 28;
  const top = Math.max(0, ...data.map((d) => d.value));
  const bottom = Math.min(0, ...data.map((d) => d.value));
  const span = top - bottom || 1;
  const base = (top / span) * (height - 18);
  return (
    <figure className={cn("w-full", className)}>
      <svg
        viewBox={`0 0 ${width} ${height}`}
        className="h-auto w-full"
        role="img"
        aria-label={title ?? "رسم بياني"}
        preserveAspectRatio="none"
      >
        {data.map((point, i) => {
          const x = width - (i + 1) * 28 + 5;
          const size = (Math.abs(point.value) / span) * (height - 18);
          const y = point.value >= 0 ? base - size : base;
          return (
            <g key={`${point.label}-${i}`}>
              <rect
                x={x}
                y={y}
                width={18}
                height={Math.max(size, 1)}
                rx={3}
                fill={point.value >= 0 ? "var(--kv-green)" : "var(--kv-gold)"}
              >
                <title>{`${point.label}: ${format(point.value)}`}</title>
              </rect>
              <text x={x + 9} y={height - 3} textAnchor="middle" fontSize={9} fill="var(--kv-mute)">
                {point.label}
              </text>
            </g>
          );
        })}
        <line x1={0} x2={width} y1={base} y2={base} stroke="var(--kv-line)" />
      </svg>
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
