import ReactMarkdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { invoke } from '../bridge';

/** Only https and mailto links survive; anything else (javascript:, data:, relative) is dropped. */
export function safeLinkUrl(url: string): string {
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'https:' || parsed.protocol === 'mailto:' ? parsed.href : '';
  } catch {
    return '';
  }
}

function openLink(url: string) {
  invoke('plugin:opener|open_url', { url }).catch((error: unknown) =>
    console.error('open_url:', error),
  );
}

const LIST_CLASS = 'mb-3 pl-6 [li_&]:mb-0';

const components: Components = {
  h1: ({ children }) => <h1 className="mb-3 font-figtree text-2xl font-bold">{children}</h1>,
  h2: ({ children }) => <h2 className="mb-2 mt-4 font-figtree text-xl font-semibold">{children}</h2>,
  p: ({ children }) => <p className="mb-3 leading-relaxed text-neutralColors-athensGray">{children}</p>,
  // The stylesheet's reset takes lists' marks and indent away: they are given back here. A task
  // list's items carry their check boxes instead of marks. A list inside an item keeps close to it.
  ul: ({ node: _node, className, ...props }) => (
    <ul
      {...props}
      className={`${className === 'contains-task-list' ? 'list-none' : 'list-disc'} ${LIST_CLASS}`}
    />
  ),
  ol: ({ node: _node, className, ...props }) => (
    <ol {...props} className={`${className === 'contains-task-list' ? 'list-none' : 'list-decimal'} ${LIST_CLASS}`} />
  ),
  li: ({ node: _node, ...props }) => <li {...props} className="mt-1 leading-relaxed text-neutralColors-athensGray" />,
  a: ({ href, children }) => {
    const url = safeLinkUrl(href ?? '');
    if (url === '') return <span>{children}</span>;
    return (
      <a
        href={url}
        target="_blank"
        rel="noreferrer noopener"
        className="text-primaryDark-jordyBlue underline"
        onClick={(event) => {
          event.preventDefault();
          openLink(url);
        }}
      >
        {children}
      </a>
    );
  },
  // Images from elsewhere are never loaded: only their text is shown.
  img: ({ alt }) => (alt ? <span>{alt}</span> : null),
};

/**
 * GitHub-flavoured Markdown from outside the program (the notice, release notes). Raw HTML is
 * not rendered, links open in the user's browser through the opener plugin.
 */
export function Markdown({ children }: { children: string }) {
  return (
    <div className="markdown">
      <ReactMarkdown
        remarkPlugins={[remarkGfm]}
        skipHtml
        urlTransform={safeLinkUrl}
        components={components}
      >
        {children}
      </ReactMarkdown>
    </div>
  );
}
