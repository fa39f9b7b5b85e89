import { useEffect, useState } from 'react';
import { fetchReleaseNotes, type ReleaseNotes } from '../logic/updateServer';
import { ContainedButton } from './buttons';
import { Markdown } from './Markdown';
import { Modal } from './Modal';

/** The latest release's notes, fetched once when created; empty when they cannot be had. */
export function UpdateNotesPopup({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [notes, setNotes] = useState<ReleaseNotes>({ version: '', notes: '' });
  useEffect(() => {
    let alive = true;
    void fetchReleaseNotes().then((fetched) => {
      if (alive) setNotes(fetched);
    });
    return () => {
      alive = false;
    };
  }, []);
  return (
    <Modal open={open} title={notes.version} wide>
      <Markdown>{notes.notes}</Markdown>
      <ContainedButton title="OKAY" onClick={onClose} />
    </Modal>
  );
}
