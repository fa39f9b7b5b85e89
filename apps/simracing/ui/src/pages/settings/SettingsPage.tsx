import { useEffect, useState } from 'react';
import { useNavigate } from '@tanstack/react-router';
import { ArrowRight } from 'lucide-react';
import { invoke } from '../../bridge';
import { useAppUpdate } from '../../stores/appUpdate';
import { AUTO_UPDATE } from '../../storage';
import {
  ComponentsBackground,
  ContainedButton,
  OutlineButton,
  PageSubTitle,
  PageTitle,
  UpdateDialogPopup,
  UpdateNotesPopup,
} from '../../components';
import { ToggleSwitch } from '../effects/ToggleSwitch';
import { updateButtonTitle } from './updateButton';

/** Version, release notes, the shortcut overview and the update controls. */
export function SettingsPage() {
  const { state: updates, dispatch } = useAppUpdate();
  const [version, setVersion] = useState('');
  const [notesOpen, setNotesOpen] = useState(false);
  const navigate = useNavigate();

  useEffect(() => {
    invoke<string>('plugin:app|version').then(setVersion, (error: unknown) =>
      console.error('app version:', error),
    );
  }, []);

  const setAutoUpdate = (checked: boolean) => {
    dispatch({ type: 'IS_AUTO_UPDATE_CHECKED', payload: checked });
    localStorage.setItem(AUTO_UPDATE, checked ? 'true' : 'false');
  };

  const available = updates.update !== null;

  return (
    <div data-testid="SettingsPage">
      <ComponentsBackground>
        <PageTitle>Settings</PageTitle>
        <PageSubTitle>Update</PageSubTitle>
        <p className="font-plex">To learn about the newest features and fixes read the release notes.</p>
        <OutlineButton
          className="self-start"
          title="Release Notes"
          icon={<ArrowRight size={16} />}
          onClick={() => setNotesOpen(true)}
        />
        <PageSubTitle>Keymap</PageSubTitle>
        <p className="font-plex">Get an overview of all shortcuts or change them as you like</p>
        <OutlineButton
          className="self-start"
          title="See Shortcuts"
          icon={<ArrowRight size={16} />}
          onClick={() => void navigate({ to: '/settings/shortcuts/' })}
        />
        <dl className="mt-4 font-plex">
          <div>
            <dt className="inline">Current Version</dt>
            <dd className="inline">: {version}</dd>
          </div>
          <div>
            <dt className="inline">Available Version</dt>
            <dd className="inline">: {available ? updates.update?.version : 'UP TO DATE'}</dd>
          </div>
        </dl>
        <p className="font-plex">The software is automatically updated to the newest version at startup.</p>
        <label className="flex items-center gap-3 font-plex">
          Allow auto-updates:
          <ToggleSwitch
            label="Allow auto-updates"
            checked={updates.isAutoUpdateChecked}
            onCheckedChange={setAutoUpdate}
          />
        </label>
        {!updates.isAutoUpdateChecked && (
          <ContainedButton
            title={updateButtonTitle(updates.showUpdatingProgress, available)}
            disabled={!available}
            onClick={() => dispatch({ type: 'SHOW_UPDATING_PROGRESS', payload: true })}
          />
        )}
      </ComponentsBackground>
      <UpdateNotesPopup open={notesOpen} onClose={() => setNotesOpen(false)} />
      <UpdateDialogPopup />
    </div>
  );
}
