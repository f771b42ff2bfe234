// The dashboard's tile chooser: which shortcut tiles show and in what order. The choice is
// the user's display preference (`tl`), kept in the order the user puts the tiles in.
import { savePrefs } from "../core/appearance/apply";
import { PREFS_KEY, readPrefs } from "../core/appearance/theme";
import { rawGet } from "../core/store/engine";
import { Button, Card, toast } from "../core/ui";
import { TILE_CATALOGUE, dashboardTiles, movedTile, withTile } from "./dashboard";

export const CHOOSER_TITLE = "اختار الاختصارات وترتيبها";
export const CHOOSER_NOTE = "الاختصارات بتظهر في اللوحة بالترتيب ده. اللي مش متاح ليك مش بيظهر.";
export const CHOOSER_SAVE_FAILED = "ما اتحفظش الاختيار. مساحة التخزين على هذا الجهاز امتلأت.";

/** Stores the tile list; false when the preference could not be written. */
export function saveTiles(list: readonly string[] | undefined): boolean {
  const rest = { ...readPrefs(rawGet(PREFS_KEY)) };
  delete rest.tl;
  return savePrefs(list && list.length > 0 ? { ...rest, tl: [...list] } : rest);
}

export function TileChooser({
  chosen,
  allowed,
  onChange,
  onClose,
}: {
  chosen: readonly string[] | undefined;
  allowed: (screen: string) => boolean;
  onChange: (list: readonly string[] | undefined) => void;
  onClose: () => void;
}) {
  const shown = dashboardTiles(chosen, allowed);
  const shownLabels = new Set(shown.map((tile) => tile.label));
  const others = TILE_CATALOGUE.filter(
    (tile) => allowed(tile.screen) && !shownLabels.has(tile.label),
  );
  const store = (list: readonly string[] | undefined) => {
    if (saveTiles(list)) onChange(list);
    else toast(CHOOSER_SAVE_FAILED);
  };
  return (
    <Card title={CHOOSER_TITLE} hint={CHOOSER_NOTE}>
      <ol className="flex flex-col gap-2" data-testid="tile-chosen">
        {shown.map((tile, i) => (
          <li key={tile.label} className="flex items-center justify-between gap-2">
            <span className="font-semibold">{tile.label}</span>
            <span className="flex gap-1">
              <Button
                size="sm"
                variant="ghost"
                aria-label={"طلّع " + tile.label + " فوق"}
                disabled={i === 0}
                onClick={() => store(movedTile(chosen, tile.label, -1, allowed))}
              >
                ↑
              </Button>
              <Button
                size="sm"
                variant="ghost"
                aria-label={"نزّل " + tile.label + " تحت"}
                disabled={i === shown.length - 1}
                onClick={() => store(movedTile(chosen, tile.label, 1, allowed))}
              >
                ↓
              </Button>
              <Button
                size="sm"
                variant="ghost"
                aria-label={"شيل " + tile.label}
                disabled={shown.length === 1}
                onClick={() => store(withTile(chosen, tile.label, false))}
              >
                ✕
              </Button>
            </span>
          </li>
        ))}
      </ol>
      {others.length > 0 && (
        <div className="mt-3 flex flex-wrap gap-2" data-testid="tile-others">
          {others.map((tile) => (
            <Button
              key={tile.label}
              size="sm"
              onClick={() => store(withTile(chosen, tile.label, true))}
            >
              {"+ " + tile.label}
            </Button>
          ))}
        </div>
      )}
      <div className="mt-3 flex flex-wrap gap-2">
        <Button variant="primary" onClick={onClose} data-testid="tile-done">
          تمام
        </Button>
        <Button variant="ghost" onClick={() => store(undefined)}>
          رجّع الاختصارات الأصلية
        </Button>
      </div>
    </Card>
  );
}
