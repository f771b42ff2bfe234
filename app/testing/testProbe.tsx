// Browser tests only (never in the product's tree): with the localStorage flag "kv.e2e.v1" set before load, stand-in
// screens fill chosen registry ids (one may fail to draw) and a staff user with chosen
// permissions is current. It acts only while no users exist, so it can narrow the rights of
// an application that runs without login but never widen anyone's.
import { useState } from "react";
import { selectParty } from "../accounts/selection";
import { installDeletionProbe } from "./deletionProbe";
import { setCurrentUser } from "../core/permissions";
import { Button } from "../core/ui/Button";
import { Card } from "../core/ui/Card";
import { DataTable } from "../core/ui/DataTable";
import { Dialog, Drawer } from "../core/ui/Dialog";
import { isRegistered, registerScreen, screenInfo } from "../core/shell/screens";
import { useNavigate } from "../core/shell/context";
import { readJson } from "../core/shell/storage";

export const PROBE_KEY = "kv.e2e.v1";

interface ProbePlan {
  readonly perms?: unknown;
  readonly screens?: unknown;
  readonly throws?: unknown;
  /** Rows of a long table on every stand-in screen. */
  readonly table?: unknown;
  /** A party id: every stand-in screen offers to open that party's statement. */
  readonly party?: unknown;
  /** A screen id for the deletion-flow stand-in. */
  readonly deletion?: unknown;
}

interface ProbeRow {
  readonly id: string;
  readonly name: string;
  readonly amount: number;
}

function probeRows(count: number): ProbeRow[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `r-${i + 1}`,
    name: `صف ${i + 1}`,
    amount: Math.round(((i * 7919) % 100000) * 1.25) / 100,
  }));
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((x): x is string => typeof x === "string") : [];
}

function probeScreen(id: string, fails: boolean, rows: readonly ProbeRow[], party: string) {
  return function ProbeScreen() {
    const navigate = useNavigate();
    const [item, setItem] = useState(false);
    const [dialog, setDialog] = useState(false);
    if (fails) throw new Error(`probe screen ${id} failed to draw`);
    return (
      <Card title={screenInfo(id)?.title} hint={`شاشة تجربة: ${id}`}>
        <div className="flex gap-2" data-testid={`probe-${id}`}>
          <Button onClick={() => setItem(true)}>افتح العنصر</Button>
          <Button onClick={() => setDialog(true)}>افتح نافذة</Button>
          {party && (
            <Button
              data-testid="probe-stmt"
              onClick={() => {
                selectParty(party);
                navigate("stmt");
              }}
            >
              كشف حساب تجربة
            </Button>
          )}
        </div>
        {rows.length > 0 && (
          <DataTable
            className="mt-4"
            rows={rows}
            rowKey={(row) => row.id}
            height={420}
            columns={[
              { key: "name", title: "البيان", cell: (row) => row.name },
              {
                key: "amount",
                title: "المبلغ",
                numeric: true,
                width: "10rem",
                cell: (row) => row.amount.toLocaleString("en-US"),
              },
            ]}
          />
        )}
        <Drawer open={item} onClose={() => setItem(false)} title="عنصر تجربة">
          <p data-testid="probe-item">تفاصيل العنصر</p>
        </Drawer>
        <Dialog
          open={dialog}
          onClose={() => setDialog(false)}
          title="نافذة تجربة"
          footer={
            <Button variant="primary" onClick={() => setDialog(false)}>
              تمام
            </Button>
          }
        >
          <p data-testid="probe-dialog">محتوى النافذة</p>
        </Dialog>
      </Card>
    );
  };
}

export function installTestProbe(): void {
  const plan = readJson(PROBE_KEY) as ProbePlan | undefined;
  if (!plan || typeof plan !== "object") return;
  const users = readJson("acct.users.v1");
  if (Array.isArray(users) && users.length > 0) return;
  const failing = new Set(texts(plan.throws));
  const rows = typeof plan.table === "number" ? probeRows(Math.min(plan.table, 100_000)) : [];
  const party = typeof plan.party === "string" ? plan.party : "";
  for (const id of texts(plan.screens)) {
    if (screenInfo(id) && !isRegistered(id)) {
      registerScreen(id, probeScreen(id, failing.has(id), rows, party));
    }
  }
  installDeletionProbe(plan.deletion);
  if (Array.isArray(plan.perms)) {
    setCurrentUser({ id: "u-probe", name: "موظف تجربة", role: "staff", perms: texts(plan.perms) });
  }
}
