// Placeholder: the page's own controller script replaces this file.
