// The shared widgets every page may use.
export * from './layout';
export * from './buttons';
export * from './PresetInfoContainer';
export * from './CustomInput';
export * from './popups';
export * from './BesidePanel';
export * from './Markdown';
export * from './PercentSlider';
export * from './EffectIcon';
export * from './presetList';
export * from './Modal';
export * from './UpdateDialogPopup';
export * from './UpdateNotesPopup';
export * from './InterceptionOverlay';
export * from './SelectField';
