// The administration screen "adm": users, backups, sync, the health check and the logs in one
// place. The backup tile tells how old the last backup file is and can make one at once.
import { useState } from "react";
import { useRecordSet } from "../core/records/shared";
import { useShell } from "../core/shell/context";
import { registerScreen, screenInfo } from "../core/shell/screens";
import { Button, Card, cn } from "../core/ui";
import { ADMIN_TILES, BACKUP_NOW, BACKUP_TILE_TITLE, backupTileStatus } from "./admin";
import { openBackupNow } from "./BackupScreen";
import { daysSinceFile, metaSet, readMeta } from "./points";
import { registerScreenPlaces } from "../core/search/screenSearch";

function BackupTile({ navigate }: { navigate: (id: string) => void }) {
  const meta = useRecordSet(metaSet);
  const [now] = useState(() => Date.now());
  const status = backupTileStatus(daysSinceFile(readMeta(meta), now));
  return (
    <Card className={cn("sm:col-span-2", status.warn && "border-amber-400 bg-amber-50")}>
      <button
        type="button"
        className="text-start"
        onClick={() => navigate("backup")}
        data-testid="adm-backup"
      >
        <span className="block text-lg font-bold">{BACKUP_TILE_TITLE}</span>
        <span
          className={cn("text-sm", status.warn ? "font-semibold text-amber-800" : "text-mute")}
          data-testid="adm-backup-status"
        >
          {status.text}
        </span>
      </button>
      <div className="mt-3">
        <Button variant="primary" onClick={() => openBackupNow(navigate)}>
          {BACKUP_NOW}
        </Button>
      </div>
    </Card>
  );
}

export function AdminScreen() {
  const { navigate, allowed } = useShell();
  const tiles = ADMIN_TILES.filter((tile) => allowed(tile.id));
  return (
    <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3" data-testid="admin">
      {tiles.map((tile) =>
        tile.id === "backup" ? (
          <BackupTile key={tile.id} navigate={navigate} />
        ) : (
          <button
            key={tile.id}
            type="button"
            onClick={() => navigate(tile.id)}
            className="rounded-2xl border border-line bg-card px-5 py-4 text-start shadow-xs hover:bg-kv-l/50"
            data-testid="adm-tile"
          >
            <span className="block font-bold">{screenInfo(tile.id)?.title}</span>
            <span className="text-sm text-mute">{tile.hint}</span>
          </button>
        ),
      )}
    </div>
  );
}

registerScreen("adm", AdminScreen);
registerScreenPlaces("adm", { keywords: "إدارة مدير" });
