import { useEffect, useState, type ReactNode } from 'react';
import closeImage from '../assets/close.svg';
import { ContainedButton, TextButton } from './buttons';
import { cx } from './layout';

export const POPUP_DELAY_MS = 500;

function CloseImage({ onClose }: { onClose: () => void }) {
  return (
    <button type="button" className="absolute right-3 top-3" onClick={onClose}>
      <img src={closeImage} alt="Close" className="h-5 w-5" />
    </button>
  );
}

function Card({
  tone,
  children,
  onClose,
}: {
  tone: 'red' | 'green' | 'neutral';
  children: ReactNode;
  onClose: () => void;
}) {
  const border = {
    red: 'border-error-red',
    green: 'border-success-green',
    neutral: 'border-primaryDark-curiousBlue',
  }[tone];
  return (
    <div
      role="alertdialog"
      className={cx(
        'relative z-30 flex w-[340px] flex-col gap-2 rounded-xl border-l-4 bg-neutralColors-gunmetal p-5 pr-10 shadow-2xl',
        border,
      )}
    >
      <CloseImage onClose={onClose} />
      {children}
    </div>
  );
}

const Title = ({ children }: { children: ReactNode }) => (
  <p className="font-figtree text-lg font-bold">{children}</p>
);
const Description = ({ children }: { children: ReactNode }) => (
  <p className="text-sm text-neutralColors-athensGray">{children}</p>
);

/** Warning card: title, description and, unless `showButtons` is false, two buttons. */
export function RedPopup({
  title,
  description,
  showButtons = true,
  buttonTitle = '',
  textButtonTitle = '',
  onButtonClick,
  onTextButtonClick,
  onClose,
}: {
  title: string;
  description: string;
  showButtons?: boolean;
  buttonTitle?: string;
  textButtonTitle?: string;
  onButtonClick?: () => void;
  onTextButtonClick?: () => void;
  onClose: () => void;
}) {
  return (
    <Card tone="red" onClose={onClose}>
      <Title>{title}</Title>
      <Description>{description}</Description>
      {showButtons && (
        <div className="mt-2 flex items-center gap-4">
          <ContainedButton title={buttonTitle} onClick={onButtonClick} />
          <TextButton title={textButtonTitle} onClick={onTextButtonClick} />
        </div>
      )}
    </Card>
  );
}

/** Success card: title, description and one text button. */
export function GreenPopup({
  title,
  description,
  textButtonTitle,
  onTextButtonClick,
  onClose,
}: {
  title: string;
  description: string;
  textButtonTitle: string;
  onTextButtonClick: () => void;
  onClose: () => void;
}) {
  return (
    <Card tone="green" onClose={onClose}>
      <Title>{title}</Title>
      <Description>{description}</Description>
      <div className="mt-2">
        <TextButton title={textButtonTitle} onClick={onTextButtonClick} />
      </div>
    </Card>
  );
}

/**
 * Slide-in notice at the right: shown 500 ms after `show` turns true, withdrawn with the
 * slide-out animation and gone 500 ms after it turns false.
 */
export function DisplayActionPopup({
  show,
  image,
  title,
  description,
  textButtonTitle,
  onTextButtonClick,
  onClose,
}: {
  show: boolean;
  image: string;
  title: string;
  description: string;
  /** No button when absent. */
  textButtonTitle?: string;
  onTextButtonClick?: () => void;
  onClose: () => void;
}) {
  const [phase, setPhase] = useState<'hidden' | 'shown' | 'leaving'>('hidden');
  useEffect(() => {
    if (show) {
      const timer = setTimeout(() => setPhase('shown'), POPUP_DELAY_MS);
      return () => clearTimeout(timer);
    }
    setPhase((current) => (current === 'hidden' ? 'hidden' : 'leaving'));
    const timer = setTimeout(() => setPhase('hidden'), POPUP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [show]);
  if (phase === 'hidden') return null;
  return (
    <div
      role="status"
      className={cx(
        'relative flex w-[360px] max-w-full items-start gap-4 rounded-xl bg-neutralColors-gunmetal p-4 pr-10 shadow-2xl',
        phase === 'shown' ? 'animate-slideIn' : 'animate-slideOut',
      )}
    >
      <img src={image} alt="" className="h-14 w-14 shrink-0 rounded-lg object-cover" />
      <div className="flex flex-col gap-1">
        <Title>{title}</Title>
        <Description>{description}</Description>
        {textButtonTitle && (
          <div className="mt-1">
            <TextButton title={textButtonTitle} onClick={onTextButtonClick} />
          </div>
        )}
      </div>
      <CloseImage onClose={onClose} />
    </div>
  );
}
