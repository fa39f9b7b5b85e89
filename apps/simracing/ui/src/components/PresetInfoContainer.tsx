import { gameInfo } from '../games';
import { ComponentHeading, cx } from './layout';

export function GameImage({ game, className }: { game: string | null; className?: string }) {
  const info = gameInfo(game);
  return (
    <img
      src={info.tile}
      alt={info.label}
      className={cx('h-16 w-16 shrink-0 rounded-lg object-cover', className)}
    />
  );
}

export function PresetTitle({ children }: { children: string }) {
  return <p className="truncate font-figtree text-xl font-bold">{children}</p>;
}

/** The game tile beside the preset's title and its author. */
export function PresetInfoContainer({
  game,
  title,
  author,
}: {
  game: string | null;
  title: string;
  author: string;
}) {
  return (
    <div className="flex min-w-0 items-center gap-4" data-testid="preset-info">
      <GameImage game={game} />
      <div className="min-w-0">
        <PresetTitle>{title}</PresetTitle>
        <ComponentHeading>{author}</ComponentHeading>
      </div>
    </div>
  );
}
