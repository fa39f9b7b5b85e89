import { useEffect, useState } from 'react';

/**
 * The file at `path` of the page's own origin, as a blob: URL; undefined until it is loaded. The
 * web view's media player reads http(s) and blob: addresses only, never the custom scheme the
 * program serves its page from, so a video is handed to it as a blob.
 */
export function useBlobUrl(path: string): string | undefined {
  const [url, setUrl] = useState<string>();
  useEffect(() => {
    let objectUrl: string | undefined;
    let alive = true;
    fetch(path)
      .then((response) => (response.ok ? response.blob() : Promise.reject(new Error(`HTTP ${response.status}`))))
      .then((blob) => {
        if (!alive) return;
        objectUrl = URL.createObjectURL(blob);
        setUrl(objectUrl);
      })
      .catch((error: unknown) => console.error(`could not load ${path}:`, error));
    return () => {
      alive = false;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [path]);
  return url;
}
