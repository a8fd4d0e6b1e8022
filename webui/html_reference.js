// Placeholder: the page's own pattern generator and sound presets replace this file.
