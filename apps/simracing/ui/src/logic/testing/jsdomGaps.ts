// What the widget primitives use and jsdom lacks: a size observer (slider), scrolling an item
// into view (select) and pointer capture (select). Imported by the page tests that need them.

class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

globalThis.ResizeObserver ??= NoResizeObserver;
Element.prototype.scrollIntoView ??= () => {};
Element.prototype.hasPointerCapture ??= () => false;
Element.prototype.releasePointerCapture ??= () => {};
